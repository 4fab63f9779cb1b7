#pragma once
// The answer buttons: the correct answer closes the level (the time and streak bonuses,
// the streak, the level's step), a wrong one costs points once and marks the name tried.
#include <functional>

#include "platform/services.h"
#include "platform/settings.h"
#include "play/countdown.h"
#include "play/scoring.h"
#include "play/tally.h"
#include "runtime/stage.h"
#include "screen/exit_on_deactivation.h"
#include "screen/game_screen.h"
#include "screen/saved_progress.h"

namespace tob {

class Answering {
public:
    // What the answers ask of the game around them.
    struct Around {
        std::function<void()> unlockAchievement;  // of the question just answered
    };

    // level: the level being played, which the correct answer moves on (0, the tutorial,
    // hands over to its last panel).
    Answering(GameScreen& screen, rt::Stage& stage, Countdown& countdown, Scoring& scoring, Tally& tally,
              ExitOnDeactivation& exit, SavedProgress& progress, GamesClient& games, const Settings& settings,
              double& level, Around around)
        : screen_(screen),
          stage_(stage),
          countdown_(countdown),
          scoring_(scoring),
          tally_(tally),
          exit_(exit),
          progress_(progress),
          games_(games),
          settings_(settings),
          level_(level),
          around_(std::move(around)) {}

    void variante(rt::Event& e);
    void variante_gresiteunu(rt::Event& e);
    void variante_gresitedoi(rt::Event& e);
    void variante_gresitetrei(rt::Event& e);
    // A second after the correct answer: the level moves on and is saved.
    void delay_Gamelevel();
    // The marks on tried answers go at every level's set-up.
    void clearAnswerMarks();
    void mouse_over_variante(rt::Event& e);
    void mouse_out_variante(rt::Event& e);

private:
    void wrongAnswer(double& flag, rt::Clip* button);

    GameScreen& screen_;
    rt::Stage& stage_;
    Countdown& countdown_;
    Scoring& scoring_;
    Tally& tally_;
    ExitOnDeactivation& exit_;
    SavedProgress& progress_;
    GamesClient& games_;
    const Settings& settings_;
    double& level_;
    Around around_;
};

}  // namespace tob
