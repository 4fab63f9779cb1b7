// Setting up a level: entering the game from the preloader screen, and Next.
#include <cmath>

#include "questions/level_setup.h"

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

namespace {
bool multipleOf(double level, int k) { return std::fmod(level, k) == 0; }
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }
}  // namespace

bool LevelSetup::storedGameIsOver() const {
    return gamelevel > 200 || (gamelevel >= 1 && parts_.deck.randomGen.value() == 0 && parts_.deck.myArray.empty());
}

void LevelSetup::gotogame(rt::Event&) {
    games_.requestSignIn();
    around_.enterGameScreen();
    screen_.root().gotoAndStop("GAME");
    if (!(gamelevel > 0)) return;  // the tutorial takes over
    if (storedGameIsOver()) {
        // A finished game kept in the store: record its total and offer a new game,
        // rather than set up a level without a question.
        showFinishedBoard();
        parts_.restart.endOfGame();
        return;
    }
    screen_.setText("time_for_bonus.timeforbonus", "5");
    parts_.countdown.start();
    parts_.questionView.movePictures(parts_.deck.randomGen.value() + 1);
    screen_.setText("game_level", numberText(gamelevel));
    screen_.showNumber("realscore", parts_.scoring.REALscore, parts_.scoring.shown.total);
    screen_.setText("greatJob.realscore_greatJob", numberText(parts_.scoring.REALscore));
    parts_.scoring.showLevelStart();
    parts_.questionView.showQuestion(parts_.deck.randomGen.value());
}

// Behind the end card of a finished game resumed: the board once its last level is done,
// with no question on it (no picture, leaves, names or hint) and the total it ended with.
// The last level's own numbers are not kept, so they are left blank rather than shown as 0.
void LevelSetup::showFinishedBoard() {
    if (rt::Clip* picture = screen_.game("poze")) picture->gotoAndStop("noPicture");
    for (const char* question : {"stichere", "variante", "answers", "factWaiting", "hint_bulb"}) screen_.hide(question);
    screen_.setText("game_level", "200");
    screen_.showNumber("realscore", parts_.scoring.REALscore, parts_.scoring.shown.total);
    for (const char* unknown : {"text1", "text2", "scor_level", "ghiciteconsecutive"}) screen_.setText(unknown, "");
    if (screen_.game("scor_level")) parts_.scoring.shown.levelScore = 0;  // a blank meter shows no star
    if (rt::Clip* s = screen_.game("stars_highscore"))
        s->gotoAndStop(roundHalfUp(double(parts_.scoring.REALscore) / 1000) + 1);
}

void LevelSetup::gotogame_over(rt::Event& e) { GameScreen::hoverFrame(e, 2); }
void LevelSetup::gotogame_out(rt::Event& e) { GameScreen::hoverFrame(e, 1); }
void LevelSetup::nextF_over(rt::Event& e) { GameScreen::hoverFrame(e, 2); }
void LevelSetup::nextF_out(rt::Event& e) { GameScreen::hoverFrame(e, 1); }

void LevelSetup::nextF(rt::Event&) {
    screen_.setText("time_for_bonus.timeforbonus", "5");
    parts_.countdown.timpul = 5;
    parts_.countdown.start();
    attachHandler(screen_.game("variante.varianta_corecta"), rt::ev::Click, "variante", &parts_.answering,
                  &Answering::variante);
    if (multipleOf(gamelevel, 8)) {
        around_.interstitialComing();
    }
    parts_.questionView.showQuestion(parts_.deck.randomGen.value());
    // The end test follows the level the result panel names on purpose, not gamelevel: when
    // Next shows, gamelevel has already moved on (201 after the last question) while the
    // panel still names the level just answered (200).
    if (parts_.scoring.shown.answeredLevel == 200) {
        parts_.restart.endOfGame();
        return;
    }
    // Cleared only for a level to come: behind the end card the result panel keeps what the
    // last level scored.
    screen_.setText("greatJob.bonus.bonus1", "00");
    screen_.setText("greatJob.bonus.bonus2", "00");
    if (rt::Clip* s = screen_.game("stars_highscore")) {
        // The meter follows the total as shown, like the every-frame check that stops it (see star_highscore).
        s->gotoAndStop(roundHalfUp(parts_.scoring.shown.total / 1000) + 1);
    }
    screen_.hide("greatJob.next_photo");
    parts_.questionView.movePictures(parts_.deck.randomGen.value() + 1);
    screen_.hide("greatJob");
    if (rt::Clip* s = screen_.game("greatJob.stars")) s->gotoAndStop(1);
    parts_.scoring.totalScore = 0;
    parts_.scoring.levelscore = 0;
    parts_.scoring.score_stickere = 280;
    parts_.scoring.resetLevelFlags();
    parts_.scoring.showLevelStart();
    parts_.answering.clearAnswerMarks();
    if (multipleOf(gamelevel, 18) && rategamenow_ == 1) {
        screen_.show("review");
        parts_.countdown.stop();
    }
    if (parts_.scoring.REALscore > 30000) {
        if (rt::Clip* snail = screen_.game("alive.melc1"))
            stage_.tweens().to(snail->shared_from_this(), 5000s, {{rt::Prop::X, -618}, {rt::Prop::Y, 953}});
    }
    screen_.hide("hinturi");
    // A share pays again in the new level, so its button no longer shows it as done.
    for (const char* share : {"extra.tweeter_button", "extra.facebook_button", "extra.google_button"})
        if (rt::Clip* b = screen_.game(share)) b->gotoAndStop(1);
    if (rt::Clip* hint = screen_.game("extra.hint_info")) {
        hint->gotoAndStop(1);
        attachHandler(hint, rt::ev::MouseOver, "in_idea_hint", &parts_.hints, &HintAndStickers::in_idea_hint);
        attachHandler(hint, rt::ev::MouseOut, "out_idea_hint", &parts_.hints, &HintAndStickers::out_idea_hint);
    }
    for (int i = 1; i <= 28; ++i) {
        rt::Clip* sticker = screen_.game("stichere.sticker" + std::to_string(i));
        if (!sticker) continue;
        attachHandler(sticker, rt::ev::Click, "dispare", &parts_.hints, &HintAndStickers::dispare);
        sticker->setVisible(true);
        if (rt::Clip* group = screen_.game("stichere")) group->useHandCursor = true;
        sticker->useHandCursor = true;
        sticker->gotoAndStop(1);
    }
}

}  // namespace tob
