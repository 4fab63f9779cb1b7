// The end of a game and the restart.
#include "play/restart.h"

#include "platform/number_text.h"

namespace tob {

void Restart::go_to_first_frame(rt::Event&) { screen_.show("tryagain"); }
void Restart::OVER_go_to_first_frame(rt::Event& e) { GameScreen::hoverFrame(e, 2); }
void Restart::OUT_go_to_first_frame(rt::Event& e) { GameScreen::hoverFrame(e, 1); }
void Restart::tryno(rt::Event&) { screen_.hide("tryagain"); }

void Restart::endOfGame() {
    scoring_.final_score = scoring_.REALscore;
    screen_.show("tryagainend");
    // The game ends once: its Next button goes away, so no second end can record 0.
    screen_.hide("greatJob.next_photo");
    scoring_.REALscore = 0;
    progress_.storeNumber("storedfinal_score", scoring_.final_score);
    screen_.setText("tryagainend.final_total", "Final total: " + numberText(scoring_.final_score) + " points");
    countdown_.stop();
    // Both ways out of a finished game stay open: the end card's own button, and Restart
    // (then Yes) drawn over the end card, its question over both.
    if (rt::ClipPtr game = screen_.GAME()) {
        for (const char* path : {"FIRST_FRAME", "tryagain"})
            if (rt::Clip* c = screen_.game(path)) game->addChild(c->shared_from_this());
        // Its dark label would hardly show on the dimmed screen around the end card.
        if (rt::Clip* label = screen_.game("FIRST_FRAME.label"); label && label->textStyle()) {
            rt::TextStyle light = *label->textStyle();
            light.color = rt::Color{255, 251, 234, 255};
            label->setTextStyle(light);
        }
    }
}

void Restart::tryyes(rt::Event&) {
    around_.showAd();
    countdown_.stop();
    around_.leaveGameScreen();
    rt::Clip& root = screen_.root();
    root.off(rt::ev::EnterFrame, "star");
    root.off(rt::ev::EnterFrame, "star_highscore");
    screen_.endVisit();  // what the old game still had pending does nothing to the new one
    root.gotoAndStop(2);
    scoring_.REALscore = 0;
    level_ = 1;
    sound_.stopAll();
    around_.playTitleMusic();
    around_.dealNewGame();
    around_.showTitleProgress();
    games_.newGame();
}

}  // namespace tob
