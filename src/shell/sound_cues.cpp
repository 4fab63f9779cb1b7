// The sound cues of the buttons and answers.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

void RootScreen::gameclickbutton(rt::Event&) { game_buttons.play(0); }

void RootScreen::gamewrongbutton(rt::Event&) {
    game_buttons.play(0);
    later(200ms, [this] { wronganswer.play(0); });
}

void RootScreen::gamecorrectbutton(rt::Event&) {
    game_buttons.play(0);
    later(200ms, [this] { correctanswer.play(0); });
}

void RootScreen::camera_shutter(rt::Event&) { camera.play(0); }

}  // namespace tob
