// Setting up a level: entering the game from the preloader screen, and Next.
#include <cmath>

#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

namespace {
bool multipleOf(double level, int k) { return std::fmod(level, k) == 0; }
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }
}  // namespace

bool RootScreen::storedGameIsOver() const {
    return gamelevel > 200 || (gamelevel >= 1 && deck.randomGen.value() == 0 && deck.myArray.empty());
}

void RootScreen::gotogame(rt::Event&) {
    services.games.requestSignIn();
    backKey.backNumber = 1;
    disarmExitOnDeactivation();
    advertising.showINJOC();
    root_->gotoAndStop("GAME");
    if (!(gamelevel > 0)) return;  // the tutorial takes over
    if (storedGameIsOver()) {
        // A finished game kept in the store: record its total and offer a new game,
        // rather than set up a level without a question.
        showFinishedBoard();
        endOfGame();
        return;
    }
    setText("time_for_bonus.timeforbonus", "5");
    countdown.start();
    questionView.movePictures(deck.randomGen.value() + 1);
    setText("game_level", numberText(gamelevel));
    showNumber("realscore", scoring.REALscore, scoring.shown.total);
    setText("greatJob.realscore_greatJob", numberText(scoring.REALscore));
    scoring.showLevelStart();
    questionView.showQuestion(deck.randomGen.value());
}

// Behind the end card of a finished game resumed: the board once its last level is done,
// with no question on it (no picture, leaves, names or hint) and the total it ended with.
// The last level's own numbers are not kept, so they are left blank rather than shown as 0.
void RootScreen::showFinishedBoard() {
    if (rt::Clip* picture = game("poze")) picture->gotoAndStop("noPicture");
    for (const char* question : {"stichere", "variante", "answers", "factWaiting", "hint_bulb"}) hide(question);
    setText("game_level", "200");
    showNumber("realscore", scoring.REALscore, scoring.shown.total);
    for (const char* unknown : {"text1", "text2", "scor_level", "ghiciteconsecutive"}) setText(unknown, "");
    if (game("scor_level")) scoring.shown.levelScore = 0;  // a blank meter shows no star
    if (rt::Clip* s = game("stars_highscore")) s->gotoAndStop(roundHalfUp(double(scoring.REALscore) / 1000) + 1);
}

void RootScreen::gotogame_over(rt::Event& e) { hoverFrame(e, 2); }
void RootScreen::gotogame_out(rt::Event& e) { hoverFrame(e, 1); }
void RootScreen::nextF_over(rt::Event& e) { hoverFrame(e, 2); }
void RootScreen::nextF_out(rt::Event& e) { hoverFrame(e, 1); }

void RootScreen::nextF(rt::Event&) {
    setText("time_for_bonus.timeforbonus", "5");
    countdown.timpul = 5;
    countdown.start();
    onTap(game("variante.varianta_corecta"), "variante", &RootScreen::variante);
    if (multipleOf(gamelevel, 8)) {
        disarmExitOnDeactivation();
        advertising.preloadInterstitialAd();
    }
    questionView.showQuestion(deck.randomGen.value());
    // The end test follows the level the result panel names on purpose, not gamelevel: when
    // Next shows, gamelevel has already moved on (201 after the last question) while the
    // panel still names the level just answered (200).
    if (scoring.shown.answeredLevel == 200) {
        endOfGame();
        return;
    }
    // Cleared only for a level to come: behind the end card the result panel keeps what the
    // last level scored.
    setText("greatJob.bonus.bonus1", "00");
    setText("greatJob.bonus.bonus2", "00");
    if (rt::Clip* s = game("stars_highscore")) {
        // The meter follows the total as shown, like the every-frame check that stops it (see star_highscore).
        s->gotoAndStop(roundHalfUp(scoring.shown.total / 1000) + 1);
    }
    hide("greatJob.next_photo");
    questionView.movePictures(deck.randomGen.value() + 1);
    hide("greatJob");
    if (rt::Clip* s = game("greatJob.stars")) s->gotoAndStop(1);
    scoring.totalScore = 0;
    scoring.levelscore = 0;
    scoring.score_stickere = 280;
    scoring.resetLevelFlags();
    scoring.showLevelStart();
    clearAnswerMarks();
    if (multipleOf(gamelevel, 18) && review.rategamenow == 1) {
        show("review");
        countdown.stop();
    }
    if (scoring.REALscore > 30000) {
        if (rt::Clip* snail = game("alive.melc1"))
            p.stage.tweens().to(snail->shared_from_this(), 5000s, {{rt::Prop::X, -618}, {rt::Prop::Y, 953}});
    }
    hide("hinturi");
    // A share pays again in the new level, so its button no longer shows it as done.
    for (const char* share : {"extra.tweeter_button", "extra.facebook_button", "extra.google_button"})
        if (rt::Clip* b = game(share)) b->gotoAndStop(1);
    if (rt::Clip* hint = game("extra.hint_info")) {
        hint->gotoAndStop(1);
        attachHandler(hint, rt::ev::MouseOver, "in_idea_hint", &hints, &HintAndStickers::in_idea_hint);
        attachHandler(hint, rt::ev::MouseOut, "out_idea_hint", &hints, &HintAndStickers::out_idea_hint);
    }
    for (int i = 1; i <= 28; ++i) {
        rt::Clip* sticker = game("stichere.sticker" + std::to_string(i));
        if (!sticker) continue;
        attachHandler(sticker, rt::ev::Click, "dispare", &hints, &HintAndStickers::dispare);
        sticker->setVisible(true);
        if (rt::Clip* group = game("stichere")) group->useHandCursor = true;
        sticker->useHandCursor = true;
        sticker->gotoAndStop(1);
    }
}

}  // namespace tob
