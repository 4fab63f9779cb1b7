// The countdown bonus timer's tick.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

namespace {
constexpr double kPulseScale = 1.15;
}  // namespace

void RootScreen::timer(rt::Event*) {
    // Away from the game screen there is nothing to count for.
    if (!gameShowing()) return;
    timpul -= 1;
    timer_sound.play(0);
    setText("time_for_bonus.timeforbonus", numberText(timpul));
    // The pulse pops the coin a little larger and lets it settle back over the second: its
    // digit stays readable the whole time (grown from nothing, it would be a dot for a third of each second).
    if (rt::Clip* meter = game("time_for_bonus")) {
        rt::Tweens::set(*meter, {{rt::Prop::ScaleX, kPulseScale}, {rt::Prop::ScaleY, kPulseScale}});
        p.stage.tweens().to(meter->shared_from_this(), 1s, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}});
    }
    if (timpul.value() == 0 && _timer) _timer->stop();
}

}  // namespace tob
