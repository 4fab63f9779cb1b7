#pragma once
// Sign-in, achievements and leaderboards: the game-services client created at start-up
// and its events heard, one achievement unlocked for each question answered right, and
// the provider's views of the best scores and the achievements, asked for from the
// game screen's tool bar.
#include <cstdint>
#include <string>

#include "platform/game_values.h"
#include "platform/lifecycle.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "questions/catalogue.h"
#include "runtime/clip.h"
#include "screen/exit_on_deactivation.h"
#include "screen/game_screen.h"

namespace tob {

class GameServices {
public:
    // quitDialog: the Back key's dialog; the best scores never open over it.
    GameServices(GamesClient& games, DebugLog& log, const Settings& settings, const Catalogue& catalogue,
                 GameScreen& screen, ExitOnDeactivation& exit, const rt::ClipPtr& quitDialog)
        : games_(games),
          log_(log),
          settings_(settings),
          catalogue_(catalogue),
          screen_(screen),
          exit_(exit),
          quitDialog_(quitDialog) {}
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;
    ~GameServices();

    // At start-up: the client created where the provider is supported, and heard.
    void start();
    void onSignedIn();
    void onSignInFailed();
    void onSignedOut();
    void gotoLeaderboards(rt::Event& e);
    void gotoachievements(rt::Event& e);
    // The card that says the best scores are on their way, over the game from the tap on
    // their button (shown pressed meanwhile) until they are asked for; Back takes it away
    // and with it the view still to come.
    void showOpening(const std::string& text, const std::string& button);
    void hideOpening();
    bool closeOpeningIfShown();
    // The achievement of the question whose correct name is exactly this text.
    void unlockAchievementOf(const std::string& correctName);

    double signInNUMBER = kEmptyNumber;

private:
    GamesClient& games_;
    DebugLog& log_;
    const Settings& settings_;
    const Catalogue& catalogue_;
    GameScreen& screen_;
    ExitOnDeactivation& exit_;
    const rt::ClipPtr& quitDialog_;
    std::uint64_t viewsAsked_ = 0;  // the last asked for; a later tap or Back makes an older one stale
};

}  // namespace tob
