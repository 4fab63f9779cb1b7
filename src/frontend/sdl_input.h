#pragma once
// SDL's events in the game's terms: the mouse and one finger as the stage's pointer,
// keys as the lifecycle's key events, the window hidden or shown as deactivate and
// activate, the window closed as the app's exit.
#include <SDL.h>

#include "platform/lifecycle.h"
#include "runtime/stage.h"

namespace tob {

// A key of the keyboard as the game's key (Shift with Tab goes backwards).
Key gameKey(const SDL_Keysym& key);

class SdlInput {
public:
    SdlInput(rt::Stage& stage, Lifecycle& lifecycle) : stage_(stage), lifecycle_(lifecycle) {}

    struct Outcome {
        bool delivered = false;       // the game was told something
        bool redraw = false;          // the window's pixels must be drawn again
        bool texturesLost = false;    // the renderer lost its target textures...
        bool everythingLost = false;  // ...or all of them
    };
    // windowW and windowH are the window's size in the units of mouse events.
    Outcome translate(const SDL_Event& e, int windowW, int windowH);
    bool closed() const { return closed_; }  // the window was closed

private:
    bool deactivate();
    bool activate();

    rt::Stage& stage_;
    Lifecycle& lifecycle_;
    bool deactivated_ = false;
    bool closed_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace tob
