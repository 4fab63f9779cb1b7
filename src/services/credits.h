#pragma once
// The credits of the pictures, fonts and sounds, read page by page from the help panel.
#include <vector>

#include "platform/platform_bundle.h"
#include "screen/game_screen.h"
#include "screen/sound_cues.h"

namespace tob {

class Credits {
public:
    Credits(GameScreen& screen, const std::vector<CreditRow>& rows, SoundCues& cues)
        : screen_(screen), rows_(rows), cues_(cues) {}

    // At each game screen set-up: the view hidden, its buttons wired.
    void wireCredits();
    void showCreditsPage(int page);
    // Back closes the view while it shows over the help panel; returns whether it did.
    bool closeIfShown();

private:
    GameScreen& screen_;
    const std::vector<CreditRow>& rows_;
    SoundCues& cues_;
    int creditsPage_ = 0;
};

}  // namespace tob
