// The hint and the 28 stickers.
#include "play/hint_stickers.h"

#include "platform/number_text.h"

namespace tob {

// Tapped on the tool bar's Hint or on the fact box's light bulb: the hint button takes its
// used look either way.
void HintAndStickers::arata_hintul(rt::Event&) {
    if (rt::Clip* hint = screen_.game("extra.hint_info")) {
        hint->off(rt::ev::MouseOut, "out_idea_hint");
        hint->off(rt::ev::MouseOver, "in_idea_hint");
        hint->gotoAndPlay(3);
    }
    screen_.show("hinturi");
    if (level_ == 0) {
        screen_.show("TUTORIAL.tut3.hint7");
        screen_.hide("TUTORIAL.tut3.hint6");
    }
    if (scoring_.hint_apasat == 1) {
        scoring_.totalScore -= double(scoring_.score_hint);
        screen_.setText("text1", numberText(scoring_.totalScore));
        scoring_.hint_apasat = 2;
    }
}

void HintAndStickers::in_idea_hint(rt::Event& e) { GameScreen::hoverFrame(e, 2); }
void HintAndStickers::out_idea_hint(rt::Event& e) { GameScreen::hoverFrame(e, 1); }

void HintAndStickers::dispare(rt::Event& e) {
    rt::Clip* sticker = e.currentTarget;
    if (!sticker) return;
    sticker->off(rt::ev::Click, "dispare");
    Sound(&sound_, "stickersound").play();
    scoring_.score_stickere -= double(scoring_.score);
    screen_.setText("text2", numberText(scoring_.score_stickere));
    sticker->gotoAndPlay(1);
    sticker->useHandCursor = false;
}

}  // namespace tob
