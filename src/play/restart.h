#pragma once
// The end of a game (its end card with the final total) and the restart: Restart asks
// first, Yes starts a new game from the title screen, the end card's button at once.
#include <functional>

#include "platform/services.h"
#include "platform/sound.h"
#include "play/countdown.h"
#include "play/scoring.h"
#include "screen/game_screen.h"
#include "screen/saved_progress.h"

namespace tob {

class Restart {
public:
    // What a restart asks of the game around it, in the order it asks.
    struct Around {
        std::function<void()> showAd;           // the restart's ad placement
        std::function<void()> leaveGameScreen;  // the game screen's Back key let go
        std::function<void()> playTitleMusic;   // what the title screen plays
        std::function<void()> dealNewGame;      // a new game's deck
        std::function<void()> showTitleProgress;
    };

    // level: the level being played, back at 1 for a new game.
    Restart(GameScreen& screen, Countdown& countdown, Scoring& scoring, SoundSystem& sound, GamesClient& games,
            SavedProgress& progress, double& level, Around around)
        : screen_(screen),
          countdown_(countdown),
          scoring_(scoring),
          sound_(sound),
          games_(games),
          progress_(progress),
          level_(level),
          around_(std::move(around)) {}

    void go_to_first_frame(rt::Event& e);
    void OVER_go_to_first_frame(rt::Event& e);
    void OUT_go_to_first_frame(rt::Event& e);
    void tryyes(rt::Event& e);
    void tryno(rt::Event& e);
    // The game is over: its end card with the final total, saved.
    void endOfGame();

private:
    GameScreen& screen_;
    Countdown& countdown_;
    Scoring& scoring_;
    SoundSystem& sound_;
    GamesClient& games_;
    SavedProgress& progress_;
    double& level_;
    Around around_;
};

}  // namespace tob
