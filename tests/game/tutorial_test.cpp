// The first-run tutorial.
#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

TEST(Tutorial, FivePanelsLeadThePlayerThroughTheFirstQuestion) {
    Game g(freshDir("a"));
    g.enterGame();
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut1"));
    // The countdown is held while the opening panels are up and starts only once the third is
    // closed, so reading them costs no time bonus.
    EXPECT_FALSE(g.root().countdown._timer->running());
    g.advance(1999ms);
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut1.hint1"));
    g.advance(2ms);
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut1.hint1"));

    g.tap("GAME.TUTORIAL.tut1.close_tutorial1");
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut1"));
    for (const char* h : {"GAME.TUTORIAL.tut2.hint2", "GAME.TUTORIAL.tut2.hint3", "GAME.TUTORIAL.tut2.hint4"})
        EXPECT_TRUE(g.shown(h)) << h;
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut2.hint5"));
    // The wait counts from the closing of the first panel, which opened the second; hint5 then
    // takes the place of hint2.
    g.advance(4001ms);
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut2.hint5"));
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut2.hint2"));

    g.tap("GAME.TUTORIAL.tut2.close_tutorial2");
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut3.hint6"));
    // The hint is used while the third panel is open, so hint7 replaces hint6. Used before the
    // panel opens, it leaves both showing, as a later test checks.
    g.tap("GAME.extra.hint_info");
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut3.hint7"));
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut3.hint6"));
    EXPECT_EQ(g.num("totalScore"), -50);  // the hint costs as at any level

    g.tap("GAME.TUTORIAL.tut3.close_tutorial3");
    EXPECT_TRUE(g.root().countdown._timer->running());
    for (int h = 8; h <= 11; ++h) EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut4.hint" + std::to_string(h)));

    // One and a half seconds lets exactly one countdown tick pass, which lowers the time bonus
    // from 50 to 40.
    g.advance(1500ms);
    g.mark();
    g.tap("GAME.variante.varianta_corecta");
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut5"));
    EXPECT_FALSE(g.shown("GAME.TUTORIAL.tut4"));
    EXPECT_FALSE(g.shown("GAME.answers.correct"));
    EXPECT_TRUE(g.opsSince("games") == (std::vector<std::string>{"submit"}));  // the streak, no achievement
    EXPECT_EQ(g.since("games")[0].args[1], "1");
    // The level is stored within this second although the fifth panel is still open; the score is
    // added and stored only when that panel closes.
    g.advance(1000ms);
    EXPECT_EQ(g.diskNumber("storedLevel"), 1);
    EXPECT_FALSE(g.shown("GAME.greatJob"));  // the tally waits for the last panel

    g.mark();
    g.tap("GAME.TUTORIAL.tut5.close_tutorial5");
    EXPECT_TRUE(g.shown("GAME.greatJob"));
    // 40 for the time bonus (one tick), 280 - 50 for the level's sums
    EXPECT_EQ(g.num("levelscore"), 270);
    // The total takes only 280 - 50 = 230, without the 40 of the time bonus that lifts the level
    // score to 270.
    EXPECT_EQ(g.num("REALscore"), 230);
    EXPECT_EQ(g.diskNumber("storedREALscore"), 230);
    EXPECT_EQ(g.text("GAME.scor_level"), "270");
    EXPECT_TRUE(g.opsSince("games").empty());  // the tutorial's total is not submitted
    g.advance(1001ms);
    // The click belongs to the tap that closed the panel; 270 falls in the 200 to 280 band, so
    // great follows a second after the tally.
    EXPECT_EQ(g.soundsSince(), (std::vector<std::string>{"gamebuttons", "great"}));
    EXPECT_FALSE(g.tappable("GAME.greatJob.next_photo"));
    g.advance(2500ms);
    EXPECT_TRUE(g.tappable("GAME.greatJob.next_photo"));
    g.next();
    EXPECT_EQ(g.text("GAME.game_level"), "1");
}

TEST(Tutorial, AnAnswerBeforeTheFourthPanelStillShowsTheFifthWithTheFullTimeBonus) {
    Game g(freshDir("a"));
    g.enterGame();
    // The first panel is still open, so these three seconds bring no tick and the bonus stays at
    // its full 50.
    g.advance(3000ms);
    g.tap("GAME.variante.varianta_corecta");
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut5"));
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut1"));  // on top of the panel still up
    EXPECT_EQ(g.text("GAME.greatJob.bonus.bonus2"), "50");
}

TEST(Tutorial, TheHintBeforeTheThirdPanelLeavesBothCalloutsVisibleWhenItOpens) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.extra.hint_info");
    g.tap("GAME.TUTORIAL.tut1.close_tutorial1");
    g.tap("GAME.TUTORIAL.tut2.close_tutorial2");
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut3.hint6"));
    EXPECT_TRUE(g.shown("GAME.TUTORIAL.tut3.hint7"));
}

TEST(Tutorial, LeavingAfterTheAnswerGoesStraightToLevel1NextTime) {
    // Both games use this one directory, so the second reads what the first stored. The inner
    // block ends the first game before the second opens the same store.
    const std::string dir = freshDir("a");
    {
        Game g(dir);
        g.enterGame();
        g.tap("GAME.variante.varianta_corecta");
        // This is long enough for the level to be stored after the answer, but the fifth panel is
        // left open, so the tally that adds the points does not run.
        g.advance(1100ms);
    }
    Game g(dir);
    g.enterGame();
    EXPECT_FALSE(g.shown("GAME.TUTORIAL"));
    EXPECT_EQ(g.text("GAME.game_level"), "1");
    EXPECT_EQ(g.num("REALscore"), 0);  // the tutorial's points were never added
    // With the tutorial skipped, its close button is expected to have no mouse-over listener at
    // all, beyond merely being hidden.
    EXPECT_EQ(g.at("GAME.TUTORIAL.tut1.close_tutorial1")->listenerNames(rt::ev::MouseOver).size(), 0u);
}

}  // namespace
