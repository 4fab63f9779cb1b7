#pragma once
// The level's tally: the result panel opens with what the level scored, the total takes
// it in and is saved and submitted, and the rating sound follows.
#include <functional>
#include <string>

#include "platform/lifecycle.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "play/scoring.h"
#include "screen/game_screen.h"
#include "screen/read_aloud.h"
#include "screen/saved_progress.h"

namespace tob {

class Tally {
public:
    // What the tally asks of the game around it.
    struct Around {
        std::function<std::string()> animalName;  // the animal the result panel names
    };

    Tally(GameScreen& screen, Scoring& scoring, ReadAloud& reader, SavedProgress& progress, GamesClient& games,
          const Settings& settings, DebugLog& log, Around around)
        : screen_(screen),
          scoring_(scoring),
          reader_(reader),
          progress_(progress),
          games_(games),
          settings_(settings),
          log_(log),
          around_(std::move(around)) {}

    // 650 ms after a correct answer at level 1 or higher.
    void delaycorrect();

private:
    GameScreen& screen_;
    Scoring& scoring_;
    ReadAloud& reader_;
    SavedProgress& progress_;
    GamesClient& games_;
    const Settings& settings_;
    DebugLog& log_;
    Around around_;
};

}  // namespace tob
