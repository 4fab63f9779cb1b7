/*
 * Follows the client's sign-in events in signInNUMBER, 1 for signed out and 2 for signed in, and
 * asks for a sign-in before a provider's view when it is 1. The leaderboards are asked for 1500 ms
 * after the tap, behind an opening card, while the achievements are asked for at once. viewsAsked_
 * numbers the delayed requests, so a newer tap or Back makes a waiting one stale.
 */
#include "services/game_services.h"

namespace tob {

using namespace std::chrono_literals;

// The callbacks capture this, so the client must not keep them once the object is gone.
GameServices::~GameServices() { games_.onSignedIn = games_.onSignInFailed = games_.onSignedOut = nullptr; }

void GameServices::start() {
    const bool supported = games_.isSupported();
    if (supported) games_.create();
    signInNUMBER = 1;
    if (supported) {
        games_.onSignedIn = [this] { onSignedIn(); };
        games_.onSignInFailed = [this] { onSignInFailed(); };
        games_.onSignedOut = [this] { onSignedOut(); };
    }
}

void GameServices::onSignedIn() {
    log_.write("player signed in \u2013 ready to use google games services!");
    signInNUMBER = 2;
}

void GameServices::onSignInFailed() { log_.write("something went wrong signing in."); }

void GameServices::onSignedOut() {
    log_.write("player signed out.");
    signInNUMBER = 1;
}

void GameServices::gotoLeaderboards(rt::Event&) {
    exit_.disarm();
    if (signInNUMBER == 1) games_.requestSignIn();
    showOpening("Opening the best scores...", "extra.highscorebtn");
    // Read after showOpening() has raised the count, so the request carries its own number: two
    // quick taps from 0 carry 1 and 2, and only the second still matches when its timeout runs.
    const std::uint64_t asked = viewsAsked_;
    screen_.later(1500ms, [this, asked] {
        // Only the view still waited for, and never over a dialog: Back meanwhile took the card
        // away, and the view with it.
        if (asked != viewsAsked_) return;
        // The card goes before the dialog is checked, so it does not stay up when the dialog holds
        // the view back.
        hideOpening();
        if (quitDialog_ && quitDialog_->parent()) return;
        games_.showLeaderboards();
    });
}

void GameServices::gotoachievements(rt::Event&) {
    if (signInNUMBER == 1) games_.requestSignIn();
    exit_.disarm();
    log_.write("achievements");
    games_.showAchievements();
}

void GameServices::showOpening(const std::string& text, const std::string& button) {
    ++viewsAsked_;
    screen_.setText("opening.label", text);
    screen_.show("opening");
    if (rt::Clip* b = screen_.game(button)) b->gotoAndStop(2);  // pressed, until the view is asked for
}

void GameServices::hideOpening() {
    screen_.hide("opening");
    if (rt::Clip* c = screen_.game("extra.highscorebtn")) c->gotoAndStop(1);
}

bool GameServices::closeOpeningIfShown() {
    rt::Clip* card = screen_.game("opening");
    if (!screen_.gameShowing() || !card || !card->visible()) return false;
    ++viewsAsked_;
    hideOpening();
    return true;
}

void GameServices::unlockAchievementOf(const std::string& correctName) {
    const auto& questions = catalogue_.questions;
    // Ids belong to questions by position, so a question past the last id unlocks nothing.
    for (size_t k = 0; k < questions.size() && k < settings_.ACHIEVEMENT_IDS.size(); ++k) {
        if (questions[k].correctName != correctName) continue;
        games_.unlockAchievement(settings_.ACHIEVEMENT_IDS[k]);
        log_.write("unlocked achievement " + std::to_string(k + 1));
        return;
    }
}

}  // namespace tob
