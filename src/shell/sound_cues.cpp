// The sound cues of the buttons and answers.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

void RootScreen::gameclickbutton(rt::Event&) { game_buttons.play(); }

void RootScreen::gamewrongbutton(rt::Event&) {
    game_buttons.play();
    later(200ms, [this] { wronganswer.play(); });
}

void RootScreen::gamecorrectbutton(rt::Event&) {
    game_buttons.play();
    later(200ms, [this] { correctanswer.play(); });
}

void RootScreen::camera_shutter(rt::Event&) { camera.play(); }

}  // namespace tob
