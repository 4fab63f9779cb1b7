#pragma once
// The game state's defaults, set at each title screen, and the saved progress read back
// over them: each stored key checked on its own (anything wrong with it counts as absent
// and its default is written back), then the keys that place the player in the game
// checked together.
#include <set>
#include <string>

#include "platform/lifecycle.h"
#include "platform/random_source.h"
#include "play/scoring.h"
#include "questions/deck.h"
#include "screen/saved_progress.h"
#include "services/review_prompt.h"

namespace tob {

class GameStateLoad {
public:
    // level: the level the game is at, kept by the level's set-up.
    GameStateLoad(SavedProgress& progress, Deck& deck, Scoring& scoring, double& level, ReviewPrompt& review,
                  RandomSource& random, DebugLog& log)
        : progress_(progress), deck_(deck), scoring_(scoring), level_(level), review_(review), random_(random), log_(log) {}

    void resetToDefaults();
    // Reads the opened store into the game state.
    void loadStore();

private:
    void checkSavedPosition(const std::set<std::string>& badKeys);

    SavedProgress& progress_;
    Deck& deck_;
    Scoring& scoring_;
    double& level_;
    ReviewPrompt& review_;
    RandomSource& random_;
    DebugLog& log_;
    bool launchLoad_ = true;  // the store has not been read yet in this run
};

}  // namespace tob
