// The hint and the 28 stickers.
#include "shell/root_screen.h"

namespace tob {

// Tapped on the tool bar's Hint or on the fact box's light bulb: the hint button takes its
// used look either way.
void RootScreen::arata_hintul(rt::Event&) {
    if (rt::Clip* hint = game("extra.hint_info")) {
        hint->off(rt::ev::MouseOut, "out_idea_hint");
        hint->off(rt::ev::MouseOver, "in_idea_hint");
        hint->gotoAndPlay(3);
    }
    show("hinturi");
    if (gamelevel == 0) {
        show("TUTORIAL.tut3.hint7");
        hide("TUTORIAL.tut3.hint6");
    }
    if (scoring.hint_apasat == 1) {
        scoring.totalScore -= double(scoring.score_hint);
        setText("text1", numberText(scoring.totalScore));
        scoring.hint_apasat = 2;
    }
}

void RootScreen::in_idea_hint(rt::Event& e) { hoverFrame(e, 2); }
void RootScreen::out_idea_hint(rt::Event& e) { hoverFrame(e, 1); }

void RootScreen::dispare(rt::Event& e) {
    rt::Clip* sticker = e.currentTarget;
    if (!sticker) return;
    sticker->off(rt::ev::Click, "dispare");
    Sound(&p.sound, "stickersound").play(0);
    scoring.score_stickere -= double(scoring.score);
    setText("text2", numberText(scoring.score_stickere));
    sticker->gotoAndPlay(1);
    sticker->useHandCursor = false;
}

}  // namespace tob
