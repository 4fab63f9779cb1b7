// Sign-in, achievements and leaderboards.
#include "shell/root_screen.h"

namespace tob {

void RootScreen::onSignedIn() {
    p.log.write("player signed in \u2013 ready to use google games services!");
    signInNUMBER = 2;
}

void RootScreen::onSignInFailed() { p.log.write("something went wrong signing in."); }

void RootScreen::onSignedOut() {
    p.log.write("player signed out.");
    signInNUMBER = 1;
}

void RootScreen::gotoLeaderboards(rt::Event&) {
    disarmExitOnDeactivation();
    if (signInNUMBER == 1) services.games.requestSignIn();
    later(1500, [this] { services.games.showLeaderboards(); });
}

void RootScreen::gotoachievements(rt::Event&) {
    if (signInNUMBER == 1) services.games.requestSignIn();
    disarmExitOnDeactivation();
    p.log.write("achievements");
    services.games.showAchievements();
}

// The achievement of the question whose correct name is exactly this text.
void RootScreen::unlockAchievementOf(const std::string& correctName) {
    const auto& questions = p.catalogue.questions;
    for (size_t k = 0; k < questions.size() && k < p.settings.ACHIEVEMENT_IDS.size(); ++k) {
        if (questions[k].correctName != correctName) continue;
        services.games.unlockAchievement(p.settings.ACHIEVEMENT_IDS[k]);
        p.log.write("unlocked achievement " + std::to_string(k + 1));
        return;
    }
}

}  // namespace tob
