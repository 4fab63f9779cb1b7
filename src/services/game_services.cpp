// Sign-in, achievements and leaderboards.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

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
    showOpening("Opening the best scores...", "extra.highscorebtn");
    const std::uint64_t asked = viewsAsked;
    later(1500ms, [this, asked] {
        // Only the view still waited for, and never over a dialog: Back meanwhile took the card
        // away, and the view with it.
        if (asked != viewsAsked) return;
        hideOpening();
        if (confirmQuit_mc && confirmQuit_mc->parent()) return;
        services.games.showLeaderboards();
    });
}

void RootScreen::gotoachievements(rt::Event&) {
    if (signInNUMBER == 1) services.games.requestSignIn();
    disarmExitOnDeactivation();
    p.log.write("achievements");
    services.games.showAchievements();
}

void RootScreen::showOpening(const std::string& text, const std::string& button) {
    ++viewsAsked;
    setText("opening.label", text);
    show("opening");
    if (rt::Clip* b = game(button)) b->gotoAndStop(2);  // pressed, until the view is asked for
}

void RootScreen::hideOpening() {
    hide("opening");
    if (rt::Clip* c = game("extra.highscorebtn")) c->gotoAndStop(1);
}

bool RootScreen::closeOpeningIfShown() {
    rt::Clip* card = game("opening");
    if (!gameShowing() || !card || !card->visible()) return false;
    ++viewsAsked;
    hideOpening();
    return true;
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
