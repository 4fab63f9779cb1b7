/*
 * Routes the Back key: closeOverlay_ gets it first, then a backNumber of 1 brings up the quit
 * dialog, and other values lead back to the title screen. The key handler is detached when the
 * dialog goes up, and noTapped() attaches it again.
 */
#include "shell/back_key.h"

namespace tob {

BackKey::~BackKey() { lifecycle_.keyDown.detach("handleKeyDown"); }

void BackKey::makeDialog() {
    backNumber = 0;
    confirmQuit_mc = rt::Clip::create("confirmQuit_mc", &library_.get("confirmQuit"), &library_);
}

void BackKey::listen() {
    lifecycle_.keyDown.attach("handleKeyDown", [this](KeyEvent& e) { handleKeyDown(e); });
}

void BackKey::handleKeyDown(KeyEvent& e) {
    e.preventDefault();
    if (e.key != Key::Back) return;
    if (closeOverlay_ && closeOverlay_()) return;
    if (backNumber == 1) {
        advertising_.showAdBackbutton();
        lifecycle_.keyDown.detach("handleKeyDown");
        // The same dialog clip is used for each opening, and having a parent is what marks it as
        // shown.
        if (!confirmQuit_mc->parent()) {
            screen_.root().addChild(confirmQuit_mc);  // on top of everything the root shows
            attachHandler(confirmQuit_mc->child("yesBtn_mc"), rt::ev::Click, "yesTapped", this, &BackKey::yesTapped);
            attachHandler(confirmQuit_mc->child("noBtn_mc"), rt::ev::Click, "noTapped", this, &BackKey::noTapped);
        } else {
            noTapped(nullptr);
        }
    } else {
        advertising_.destroyAd();
        screen_.root().gotoAndStop("Titlescreen");
    }
}

void BackKey::yesTapped(rt::Event&) {
    lifecycle_.setIdleMode(IdleMode::Normal);
    lifecycle_.exitApp();
}

void BackKey::noTapped(rt::Event*) {
    advertising_.destroyAd();
    listen();
    advertising_.showINJOC();
    // Only taken off the root, not destroyed: confirmQuit_mc still holds the clip for the next
    // time.
    if (confirmQuit_mc->parent()) confirmQuit_mc->parent()->removeChild(confirmQuit_mc.get());
}

}  // namespace tob
