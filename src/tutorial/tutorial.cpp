// The guided first question, level 0: five panels with callouts over the game screen.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

void RootScreen::armTutorial() {
    later(2000ms, [this] { showHint1(); });
    // The panels' close buttons: their taps are wired with the game screen's controls.
    struct Close {
        const char* path;
        const char* over;
        const char* out;
    };
    const Close closes[] = {
        {"TUTORIAL.tut1.close_tutorial1", "over_close_tutorial1", "out_close_tutorial1"},
        {"TUTORIAL.tut2.close_tutorial2", "over_close_tutorial2", "out_close_tutorial2"},
        {"TUTORIAL.tut3.close_tutorial3", "over_close_tutorial3", "out_close_tutorial3"},
        {"TUTORIAL.tut5.close_tutorial5", "over_close_tutorial5", "out_close_tutorial5"},
    };
    for (const Close& c : closes) {
        rt::Clip* b = game(c.path);
        if (!b) continue;
        b->buttonMode = true;
        b->useHandCursor = true;
        hoverPair(b, c.over, c.out);
    }
}

// The callout steps run on the screen that asked for them; on a screen built since, they find nothing.
void RootScreen::showHint1() { show("TUTORIAL.tut1.hint1"); }

void RootScreen::click_close_tutorial1(rt::Event&) {
    hide("TUTORIAL.tut1");
    show("TUTORIAL.tut2");
    for (const char* h : {"TUTORIAL.tut2.hint2", "TUTORIAL.tut2.hint3", "TUTORIAL.tut2.hint4"}) show(h);
    rt::ClipPtr screen = GAME();
    std::weak_ptr<rt::Clip> weak = screen;
    later(4000ms, [this, weak] {
        if (weak.lock() != GAME()) return;
        show("TUTORIAL.tut2.hint5");
        for (const char* h : {"TUTORIAL.tut2.hint2", "TUTORIAL.tut2.hint3", "TUTORIAL.tut2.hint4"}) hide(h);
    });
}

void RootScreen::click_close_tutorial2(rt::Event&) {
    hide("TUTORIAL.tut2");
    show("TUTORIAL.tut3");
    show("TUTORIAL.tut3.hint6");
}

void RootScreen::click_close_tutorial3(rt::Event&) {
    countdown.start();
    hide("TUTORIAL.tut3");
    show("TUTORIAL.tut4");
    for (const char* h : {"TUTORIAL.tut4.hint8", "TUTORIAL.tut4.hint9", "TUTORIAL.tut4.hint10", "TUTORIAL.tut4.hint11"})
        show(h);
}

void RootScreen::click_close_tutorial5(rt::Event&) {
    hide("TUTORIAL.tut5");
    show("greatJob");
    readAloud(textOf("greatJob.ANIMALname_greatJob"));
    if (rt::Clip* s = game("greatJob.stars")) s->gotoAndPlay(1);
    laterInThisVisit(3500ms, [this] { show("greatJob.next_photo"); });
    scoring.REALscore += double(scoring.totalScore);
    scoring.REALscore += scoring.score_stickere;
    storeNumber("storedREALscore", scoring.REALscore);
    showNumber("realscore", scoring.REALscore, scoring.shown.total);
    setText("greatJob.realscore_greatJob", numberText(scoring.REALscore));
    showNumber("scor_level", scoring.REALscore, scoring.shown.levelScore);
    scoring.levelscore += double(scoring.totalScore);
    scoring.levelscore += scoring.score_stickere;
    showNumber("scor_level", scoring.levelscore, scoring.shown.levelScore);
    scoring.showLevelSums();
    scoring.playRatingSoundLater();
}

}  // namespace tob
