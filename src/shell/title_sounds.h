#pragma once
// The title screen's sounds: the wind under its music, from the title screen to the
// preloader, and the chime of its play button.
#include <memory>

#include "platform/sound.h"
#include "runtime/clip.h"

namespace tob {

class TitleSounds {
public:
    explicit TitleSounds(SoundSystem& sound) : sound_(sound) {}

    // At each title screen set-up: the wind starts, the chime is made ready.
    void startWind();
    // A new game's title screen: the wind again, its sounds made before.
    void windAgain() { stop_wind = wind.play(); }
    void stopWind() {
        if (stop_wind) stop_wind->stop();
    }
    void titlescreen_next_sound(rt::Event& e);

    Sound wind;
    std::shared_ptr<SoundChannel> stop_wind;
    Sound titlescreen_next;

private:
    SoundSystem& sound_;
};

}  // namespace tob
