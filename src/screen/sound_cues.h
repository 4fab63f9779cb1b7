#pragma once
// The sound cues of the buttons and answers: a click on every button, the wrong and
// right answers' cues 200 ms after their click, the camera's shutter on the restart.
#include "platform/sound.h"
#include "runtime/clip.h"
#include "screen/game_screen.h"

namespace tob {

class SoundCues {
public:
    SoundCues(SoundSystem& sound, GameScreen& screen) : sound_(sound), screen_(screen) {}

    // Made anew by each title screen set-up.
    void load();

    void gameclickbutton(rt::Event& e);
    void gamewrongbutton(rt::Event& e);
    void gamecorrectbutton(rt::Event& e);
    void camera_shutter(rt::Event& e);
    // The click cue after this control's own handlers, under its own name.
    void clickOn(rt::Clip* c) { attachHandler(c, rt::ev::Click, "gameclickbutton", this, &SoundCues::gameclickbutton); }

    Sound game_buttons;
    Sound wronganswer;
    Sound correctanswer;
    Sound camera;

private:
    SoundSystem& sound_;
    GameScreen& screen_;
};

}  // namespace tob
