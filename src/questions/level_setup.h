#pragma once
// Setting up a level: entering the game from the preloader screen (a level, the tutorial,
// or the end card of a finished game), and Next, which sets up the level to come.
#include <functional>

#include "platform/game_values.h"
#include "platform/services.h"
#include "play/answering.h"
#include "play/countdown.h"
#include "play/hint_stickers.h"
#include "play/restart.h"
#include "play/scoring.h"
#include "questions/deck.h"
#include "questions/question_view.h"
#include "runtime/stage.h"
#include "screen/game_screen.h"

namespace tob {

class LevelSetup {
public:
    // What entering the game and Next ask of the game around them.
    struct Around {
        // The game screen is entered: Back asks before leaving it, leaving the app no longer
        // ends it, and the game's ad shows.
        std::function<void()> enterGameScreen;
        // Every eighth level: the interstitial loads (its screen takes the app to the background).
        std::function<void()> interstitialComing;
    };
    // The parts a level is made of.
    struct Parts {
        Countdown& countdown;
        Scoring& scoring;
        HintAndStickers& hints;
        Answering& answering;
        Restart& restart;
        Deck& deck;
        QuestionView& questionView;
    };

    // rategamenow: whether the player is still asked to rate the game.
    LevelSetup(GameScreen& screen, rt::Stage& stage, GamesClient& games, const double& rategamenow, Parts parts,
               Around around)
        : screen_(screen),
          stage_(stage),
          games_(games),
          parts_(parts),
          rategamenow_(rategamenow),
          around_(std::move(around)) {}

    void gotogame(rt::Event& e);
    void gotogame_over(rt::Event& e);
    void gotogame_out(rt::Event& e);
    void nextF(rt::Event& e);
    void nextF_over(rt::Event& e);
    void nextF_out(rt::Event& e);
    // Whether the saved game is one already finished (the last level done, or its deck spent).
    bool storedGameIsOver() const;

    // The level being played: 0 is the tutorial, past 200 the game is over.
    double gamelevel = kEmptyNumber;

private:
    void showFinishedBoard();

    GameScreen& screen_;
    rt::Stage& stage_;
    GamesClient& games_;
    Parts parts_;
    const double& rategamenow_;
    Around around_;
};

}  // namespace tob
