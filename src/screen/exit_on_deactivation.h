#pragma once
// The exit on deactivation: while armed, the app ends 1500 ms after it is sent to the
// background. The game disarms it whenever it sends the player out itself (a share, a
// link, the review, the best scores, an interstitial) and arms it again on return.
#include "platform/lifecycle.h"
#include "screen/game_screen.h"

namespace tob {

class ExitOnDeactivation {
public:
    ExitOnDeactivation(Lifecycle& lifecycle, GameScreen& screen) : lifecycle_(lifecycle), screen_(screen) {}
    ExitOnDeactivation(const ExitOnDeactivation&) = delete;
    ExitOnDeactivation& operator=(const ExitOnDeactivation&) = delete;
    ~ExitOnDeactivation();

    void arm();
    void disarm();
    bool armed() const;
    // Coming back to the app arms it again, from start-up on.
    void armOnActivation();

    void deactivare(LifecycleEvent& e);
    void activare(LifecycleEvent& e);

private:
    Lifecycle& lifecycle_;
    GameScreen& screen_;
};

}  // namespace tob
