// The countdown bonus timer's tick.
#include "play/countdown.h"

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

namespace {
constexpr double kPulseScale = 1.15;
}  // namespace

void Countdown::make() {
    _timer = std::make_unique<rt::RepeatingTimer>(loop_, 1000ms);
    timer_sound = Sound(&sound_, "timersound");
    _timer->onTick = [this] { tick(); };
    timpul = 5;
}

void Countdown::tick() {
    // Away from the game screen there is nothing to count for.
    if (!screen_.gameShowing()) return;
    timpul -= 1;
    timer_sound.play();
    screen_.setText("time_for_bonus.timeforbonus", numberText(timpul));
    // The pulse pops the coin a little larger and lets it settle back over the second: its
    // digit stays readable the whole time (grown from nothing, it would be a dot for a third of each second).
    if (rt::Clip* meter = screen_.game("time_for_bonus")) {
        rt::Tweens::set(*meter, {{rt::Prop::ScaleX, kPulseScale}, {rt::Prop::ScaleY, kPulseScale}});
        stage_.tweens().to(meter->shared_from_this(), 1s, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}});
    }
    if (timpul.value() == 0) stop();
}

}  // namespace tob
