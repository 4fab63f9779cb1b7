#pragma once
// The countdown of the time bonus: five seconds from the question, one tick a second
// with its sound and a pulse of the coin that shows it; at 0 it stops.
#include <memory>

#include "platform/game_values.h"
#include "platform/sound.h"
#include "runtime/event_loop.h"
#include "runtime/stage.h"
#include "screen/game_screen.h"

namespace tob {

class Countdown {
public:
    Countdown(GameScreen& screen, rt::EventLoop& loop, rt::Stage& stage, SoundSystem& sound)
        : screen_(screen), loop_(loop), stage_(stage), sound_(sound) {}

    // Made anew on the preloader screen, stopped, at five seconds.
    void make();
    void start() {
        if (_timer) _timer->start();
    }
    void stop() {
        if (_timer) _timer->stop();
    }
    void tick();

    std::unique_ptr<rt::RepeatingTimer> _timer;
    Sound timer_sound;
    Int32 timpul;

private:
    GameScreen& screen_;
    rt::EventLoop& loop_;
    rt::Stage& stage_;
    SoundSystem& sound_;
};

}  // namespace tob
