/*
 * Plays the click at once and the answer's cue through a 200 ms timeout, so the two do not start
 * together. load() binds the four sounds to the sound system under their names.
 */
#include "screen/sound_cues.h"

namespace tob {

using namespace std::chrono_literals;

void SoundCues::load() {
    game_buttons = Sound(&sound_, "gamebuttons");
    wronganswer = Sound(&sound_, "aaawrong");
    correctanswer = Sound(&sound_, "aaacorrect");
    camera = Sound(&sound_, "shutter");
}

void SoundCues::gameclickbutton(rt::Event&) { game_buttons.play(); }

void SoundCues::gamewrongbutton(rt::Event&) {
    game_buttons.play();
    screen_.later(200ms, [this] { wronganswer.play(); });
}

void SoundCues::gamecorrectbutton(rt::Event&) {
    game_buttons.play();
    screen_.later(200ms, [this] { correctanswer.play(); });
}

void SoundCues::camera_shutter(rt::Event&) { camera.play(); }

}  // namespace tob
