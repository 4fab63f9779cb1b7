/*
 * Leads the player through the tutorial's panels by hiding one clip and showing the next, all
 * found by path on the game screen. armTutorial sets the first callout on a timer and dresses the
 * close buttons; the click handlers then carry the sequence on. Closing the third panel starts the
 * countdown, and closing the fifth adds the level's sums to the running scores, stores the total
 * and opens the result panel.
 */
#include "tutorial/tutorial.h"

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

void Tutorial::armTutorial() {
    screen_.later(2000ms, [this] { showHint1(); });
    // The panels' close buttons: their taps are wired with the game screen's controls.
    struct Close {
        const char* path;
        const char* over;
        const char* out;
    };
    // The fourth panel has no entry, as no handler here closes it.
    const Close closes[] = {
        {"TUTORIAL.tut1.close_tutorial1", "over_close_tutorial1", "out_close_tutorial1"},
        {"TUTORIAL.tut2.close_tutorial2", "over_close_tutorial2", "out_close_tutorial2"},
        {"TUTORIAL.tut3.close_tutorial3", "over_close_tutorial3", "out_close_tutorial3"},
        {"TUTORIAL.tut5.close_tutorial5", "over_close_tutorial5", "out_close_tutorial5"},
    };
    for (const Close& c : closes) {
        rt::Clip* b = screen_.game(c.path);
        // A button not found on the screen is passed over, and the others are still set up.
        if (!b) continue;
        b->buttonMode = true;
        b->useHandCursor = true;
        GameScreen::hoverPair(b, c.over, c.out);
    }
}

// The callout steps run on the screen that asked for them; on a screen built since, they find nothing.
void Tutorial::showHint1() { screen_.show("TUTORIAL.tut1.hint1"); }

void Tutorial::click_close_tutorial1(rt::Event&) {
    screen_.hide("TUTORIAL.tut1");
    screen_.show("TUTORIAL.tut2");
    for (const char* h : {"TUTORIAL.tut2.hint2", "TUTORIAL.tut2.hint3", "TUTORIAL.tut2.hint4"}) screen_.show(h);
    rt::ClipPtr screen = screen_.GAME();
    std::weak_ptr<rt::Clip> weak = screen;
    // After four seconds hint5 takes the place of the three callouts. The weak pointer does not
    // keep the old screen alive, and comparing it with GAME() stops the step from changing a
    // screen built in the meantime.
    screen_.later(4000ms, [this, weak] {
        if (weak.lock() != screen_.GAME()) return;
        screen_.show("TUTORIAL.tut2.hint5");
        for (const char* h : {"TUTORIAL.tut2.hint2", "TUTORIAL.tut2.hint3", "TUTORIAL.tut2.hint4"}) screen_.hide(h);
    });
}

void Tutorial::click_close_tutorial2(rt::Event&) {
    screen_.hide("TUTORIAL.tut2");
    screen_.show("TUTORIAL.tut3");
    screen_.show("TUTORIAL.tut3.hint6");
}

void Tutorial::click_close_tutorial3(rt::Event&) {
    // Starting the clock here leaves the time spent reading the first three panels uncounted by
    // this start.
    countdown_.start();
    screen_.hide("TUTORIAL.tut3");
    screen_.show("TUTORIAL.tut4");
    for (const char* h : {"TUTORIAL.tut4.hint8", "TUTORIAL.tut4.hint9", "TUTORIAL.tut4.hint10", "TUTORIAL.tut4.hint11"})
        screen_.show(h);
}

// Each call adds the level's sums again, so it must run once for a finished level.
void Tutorial::click_close_tutorial5(rt::Event&) {
    screen_.hide("TUTORIAL.tut5");
    screen_.show("greatJob");
    reader_.readAloud(view_.panelName());
    if (rt::Clip* s = screen_.game("greatJob.stars")) s->gotoAndPlay(1);
    screen_.laterInThisVisit(3500ms, [this] { screen_.show("greatJob.next_photo"); });
    // With a REALscore of 1000, a totalScore of 300 and a score_stickere of 50, the stored total
    // becomes 1350, while levelscore grows by the same 350. The adding comes before storing and
    // showing, so both use the new total.
    scoring_.REALscore += double(scoring_.totalScore);
    scoring_.REALscore += scoring_.score_stickere;
    progress_.storeNumber("storedREALscore", scoring_.REALscore);
    screen_.showNumber("realscore", scoring_.REALscore, scoring_.shown.total);
    screen_.setText("greatJob.realscore_greatJob", numberText(scoring_.REALscore));
    screen_.showNumber("scor_level", scoring_.REALscore, scoring_.shown.levelScore);
    scoring_.levelscore += double(scoring_.totalScore);
    scoring_.levelscore += scoring_.score_stickere;
    screen_.showNumber("scor_level", scoring_.levelscore, scoring_.shown.levelScore);
    scoring_.showLevelSums();
    scoring_.playRatingSoundLater();
}

}  // namespace tob
