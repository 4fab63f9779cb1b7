#pragma once
// The phone's Back key: on the title and preloader screens it leads to the title screen;
// on the game screen it opens the quit dialog (Yes ends the app, No or Back again closes
// it). What lies on top of a screen (the sound settings, the best scores' card, the
// credits) is closed first, as its own button would.
#include <functional>

#include "platform/game_values.h"
#include "platform/lifecycle.h"
#include "runtime/clip.h"
#include "runtime/library.h"
#include "screen/game_screen.h"
#include "services/advertising.h"

namespace tob {

class BackKey {
public:
    // closeOverlay: closes what lies on top of the screen and returns whether anything did.
    BackKey(Lifecycle& lifecycle, rt::Library& library, GameScreen& screen, Advertising& advertising,
            std::function<bool()> closeOverlay)
        : lifecycle_(lifecycle),
          library_(library),
          screen_(screen),
          advertising_(advertising),
          closeOverlay_(std::move(closeOverlay)) {}
    BackKey(const BackKey&) = delete;
    BackKey& operator=(const BackKey&) = delete;
    ~BackKey();

    // At start-up: the quit dialog made, not yet shown; the game screen not yet entered.
    void makeDialog();
    // The key heard (from each title screen on, and again once the dialog closes).
    void listen();
    void handleKeyDown(KeyEvent& e);
    void yesTapped(rt::Event& e);
    void noTapped(rt::Event* e);
    bool dialogOpen() const { return confirmQuit_mc && confirmQuit_mc->parent(); }

    double backNumber = kEmptyNumber;  // 1 while the game screen shows, 0 before
    rt::ClipPtr confirmQuit_mc;

private:
    Lifecycle& lifecycle_;
    rt::Library& library_;
    GameScreen& screen_;
    Advertising& advertising_;
    std::function<bool()> closeOverlay_;
};

}  // namespace tob
