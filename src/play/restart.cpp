// The end of a game and the restart.
#include "shell/root_screen.h"

namespace tob {

void RootScreen::go_to_first_frame(rt::Event&) { show("tryagain"); }
void RootScreen::OVER_go_to_first_frame(rt::Event& e) { hoverFrame(e, 2); }
void RootScreen::OUT_go_to_first_frame(rt::Event& e) { hoverFrame(e, 1); }
void RootScreen::tryno(rt::Event&) { hide("tryagain"); }

void RootScreen::endOfGame() {
    scoring.final_score = scoring.REALscore;
    show("tryagainend");
    // The game ends once: its Next button goes away, so no second end can record 0.
    hide("greatJob.next_photo");
    scoring.REALscore = 0;
    storeNumber("storedfinal_score", scoring.final_score);
    setText("tryagainend.final_total", "Final total: " + numberText(scoring.final_score) + " points");
    countdown.stop();
    // Both ways out of a finished game stay open: the end card's own button, and Restart
    // (then Yes) drawn over the end card, its question over both.
    if (rt::ClipPtr screen = GAME()) {
        for (const char* path : {"FIRST_FRAME", "tryagain"})
            if (rt::Clip* c = game(path)) screen->addChild(c->shared_from_this());
        // Its dark label would hardly show on the dimmed screen around the end card.
        if (rt::Clip* label = game("FIRST_FRAME.label"); label && label->textStyle()) {
            rt::TextStyle light = *label->textStyle();
            light.color = rt::Color{255, 251, 234, 255};
            label->setTextStyle(light);
        }
    }
}

void RootScreen::tryyes(rt::Event&) {
    advertising.showAdInterfaces();
    countdown.stop();
    p.lifecycle.keyDown.detach("handleKeyDown");
    root_->off(rt::ev::EnterFrame, "star");
    root_->off(rt::ev::EnterFrame, "star_highscore");
    backKey.backNumber = 0;
    screen_.endVisit();  // what the old game still had pending does nothing to the new one
    root_->gotoAndStop(2);
    scoring.REALscore = 0;
    gamelevel = 1;
    p.sound.stopAll();
    titleSounds.windAgain();
    deck.dealNewGame();
    showTitleProgress();
    services.games.newGame();
}

}  // namespace tob
