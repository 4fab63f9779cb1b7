// The deck, the answer layouts, the level set-up and the countdown.
#include <map>
#include <set>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

// Each test plays a fresh Game with taps and simulated time, then compares the fields in memory
// with the screen, the store on disk or the recorded calls. A draw takes one number out of the
// deck into randomGen. That number picks the picture frame and the right name, and the store keeps
// it beside the shortened deck. Answering and then tapping Next leads from level to level, and
// Next also decides whether the countdown starts at once or waits for an ad or the review panel.
// Memory and store can differ on purpose, as after a restart, so many tests check both.
TEST(Deck, ADrawFromADeckOfOneTakesItAndADrawFromNoneGivesZero) {
    Game g(freshDir("a"));
    g.toTitle();
    std::vector<double> deck{42};
    g.root().deck.shuffle(deck);
    EXPECT_TRUE(deck.empty());
    EXPECT_EQ(g.num("randomGen"), 42);
    g.w().afterEvent();
    EXPECT_TRUE(g.diskList("storedmyArray").empty());
    EXPECT_EQ(g.diskNumber("storedrandomGen"), 42);
    const int before = g.w().storeCommits;
    g.root().deck.shuffle(deck);
    g.w().afterEvent();
    EXPECT_EQ(g.num("randomGen"), 0);
    EXPECT_EQ(g.diskNumber("storedrandomGen"), 0);
    // One commit is the whole cost of drawing from an empty deck; the next test expects 201 for a
    // deck of 200.
    EXPECT_EQ(g.w().storeCommits - before, 1);
}

TEST(Deck, ACorrectAnswerCommitsOncePerSwapAndStoresTheDeckWithoutTheDrawnNumber) {
    Game g(freshDir("a"));
    g.enterGame();
    const int before = g.w().storeCommits;
    g.tap("GAME.variante.varianta_corecta");  // the tutorial's answer: the first draw
    EXPECT_EQ(g.w().storeCommits - before, 201);
    const auto stored = g.diskList("storedmyArray");
    EXPECT_EQ(stored.size(), 199u);
    // The stored deck must not hold the drawn number, or a game resumed from disk could ask the
    // same question twice.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), g.num("randomGen")), 0);
    EXPECT_EQ(g.diskNumber("storedrandomGen"), g.num("randomGen"));
}

TEST(Deck, ASecondTapOnTheRightAnswerDrawsAgainAndTheFirstDrawIsNeverShown) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.variante.varianta_corecta");
    const double first = g.num("randomGen");
    g.tap("GAME.variante.varianta_corecta");
    const double second = g.num("randomGen");
    EXPECT_NE(first, second);
    // The tutorial's draw left 199 numbers and each of the two taps takes one more, so 197 remain
    // and the first tap's question is lost to this game.
    EXPECT_EQ(g.root().deck.myArray.size(), 197u);
    g.advance(4200ms);
    g.next();
    // Question q sits on frame q + 1, so the picture follows the second draw, not the first.
    EXPECT_EQ(g.frame("GAME.poze"), second + 1);
}

TEST(Layouts, TheFourLayoutsPutTheButtonsInTheirCells) {
    Game g(freshDir("a"));
    g.enterGame();
    using Cell = std::pair<double, double>;
    const Cell UL{835.15, 633.7}, UR{1052.75, 633.7}, LL{835.15, 707.1}, LR{1052.75, 707.1};
    // One row a layout, with the cells in the order of the buttons below: the three wrong names,
    // then the right one. The right name moves through UL, UR, LL and LR as the layout goes from 0
    // to 3.
    const std::vector<std::vector<Cell>> table = {
        {LR, UR, LL, UL}, {UL, LR, LL, UR}, {UL, UR, LR, LL}, {UL, UR, LL, LR}};
    const char* buttons[] = {"GAME.variante.varianta_gresita1", "GAME.variante.varianta_gresita2",
                             "GAME.variante.varianta_gresita3", "GAME.variante.varianta_corecta"};
    // Calling each layout through the table by its index leaves chance out, so all four are
    // checked.
    for (int layout = 0; layout < 4; ++layout) {
        (g.root().deck.*g.root().deck.functions[size_t(layout)].second)();
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(g.at(buttons[b])->x(), table[size_t(layout)][size_t(b)].first) << layout << " " << b;
            EXPECT_EQ(g.at(buttons[b])->y(), table[size_t(layout)][size_t(b)].second) << layout << " " << b;
        }
    }
}

TEST(Layouts, LayoutOddsAreOneSixthOneThirdOneThirdOneSixth) {
    Game g(freshDir("a"), 12345);
    std::map<int, int> counts;
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[g.root().deck.randBetween(0, 3)];
    // This comes before the loop that reads counts[k], since operator[] would add a missing key
    // and hide a layout that never came up.
    EXPECT_EQ(counts.size(), 4u);
    const double expected[] = {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6};
    // At 60000 draws the standard deviation of a share is at most about 0.002, so 0.01 leaves room
    // for chance but still tells 1/6 from 1/4.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(double(counts[k]) / n, expected[k], 0.01) << k;
}

TEST(Levels, AWholeGameShowsEveryQuestionOnceAndEndsAfterLevel200) {
    Game g(freshDir("a"));
    g.toLevel1();
    std::set<std::string> names;
    for (int level = 1; level <= 200; ++level) {
        ASSERT_EQ(g.text("GAME.game_level"), level == 1 ? "1" : std::to_string(level)) << level;
        const std::string name = g.text("GAME.variante.varianta_corecta.varianta4");
        EXPECT_EQ(g.frame("GAME.poze"), g.frame("GAME.greatJob.poze"));
        // Frame 2 shows question 1, which is index 0 of the catalogue, hence the minus 2.
        EXPECT_EQ(g.w().catalogue->questions[size_t(g.frame("GAME.poze") - 2)].correctName, name);
        names.insert(name);
        // Level 200 is left unanswered here so that the total before and after its answer can be
        // compared below.
        if (level < 200) g.playLevel();
    }
    EXPECT_EQ(names.size(), 200u);
    const double total = g.num("REALscore");
    g.answerRight();
    EXPECT_EQ(g.text("GAME.greatJob.gamelevel_GreatJob"), "200");
    const double finalTotal = g.num("REALscore");
    EXPECT_GT(finalTotal, total);
    g.next();
    EXPECT_TRUE(g.shown("GAME.tryagainend"));
    EXPECT_TRUE(g.shown("GAME.greatJob"));
    EXPECT_FALSE(g.tappable("GAME.greatJob.next_photo"));  // the game ends once
    EXPECT_EQ(g.num("final_score"), finalTotal);
    // The end clears the total in memory only; the store keeps it, next to level 201, which marks
    // a finished game.
    EXPECT_EQ(g.num("REALscore"), 0);
    EXPECT_EQ(g.num("gamelevel"), 201);
    EXPECT_EQ(g.diskNumber("storedfinal_score"), finalTotal);
    EXPECT_EQ(g.diskNumber("storedREALscore"), finalTotal);
    EXPECT_EQ(g.diskNumber("storedLevel"), 201);
    EXPECT_FALSE(g.root().countdown._timer->running());
    g.tap("GAME.tryagainend.try_again");
    EXPECT_EQ(g.num("gamelevel"), 1);
    EXPECT_EQ(g.root().deck.myArray.size(), 199u);
}

TEST(Levels, AStoredFinishedGameEndsOnEntryAndRecordsItsTotal) {
    const std::string dir = gamefix::freshDir("a");
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary, so the file is flushed and closed before the Game opens the
        // store. The final score is 0 here, so the 51230 expected later can only come from
        // storedREALscore.
        std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
            << "storedLevel = 201\nstoredmyArray = []\nstoredREALscore = 51230\nstoredfinal_score = 0\n"
               "storedrategamenow = 1\nstoredrandomGen = 0\n# end\n";
    }
    Game g(dir);
    g.enterGame();
    EXPECT_TRUE(g.shown("GAME.tryagainend"));
    EXPECT_FALSE(g.shown("GAME.greatJob"));
    EXPECT_EQ(g.diskNumber("storedfinal_score"), 51230);
    EXPECT_FALSE(g.root().countdown._timer->running());
    g.tap("GAME.tryagainend.try_again");
    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    EXPECT_EQ(g.text("GAME.game_level"), "1");
    EXPECT_TRUE(g.root().countdown._timer->running());
}

TEST(Levels, TheSnailMovesOnlyOnceTheTotalPasses30000) {
    for (int total : {30000, 30001}) {
        Game g(freshDir(std::to_string(total)));
        g.toLevel1();
        g.answerRight();
        // Setting the total by hand reaches the exact boundary: 30000 must leave the snail still
        // and 30001 must move it left.
        g.root().scoring.REALscore = total;
        const double x = g.at("GAME.alive.melc1")->x();
        g.next();
        g.advance(20000ms);
        if (total == 30000)
            EXPECT_EQ(g.at("GAME.alive.melc1")->x(), x);
        else
            EXPECT_LT(g.at("GAME.alive.melc1")->x(), x);
    }
}

struct HoldCase {
    int level;
    bool interstitial;
    bool review;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HoldCase; failures then name the case in words.
void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << "level " << c.level << (c.interstitial ? ", interstitial" : "") << (c.review ? ", review" : "");
}

class CountdownHolds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(CountdownHolds, NextIntoTheLevelStopsTheCountdownUntilAStartSiteResumesIt) {
    const HoldCase c = GetParam();
    Game g(freshDir(std::to_string(c.level)));
    g.toLevel1();
    while (g.num("gamelevel") < c.level - 1) g.playLevel();
    g.answerRight();
    // The mark goes after the answer, so only the ad calls made by Next are counted.
    g.mark();
    g.next();
    EXPECT_EQ(g.num("gamelevel"), c.level);
    EXPECT_EQ(g.opsSince("ad"),
              c.interstitial ? std::vector<std::string>{"request-interstitial"} : std::vector<std::string>{});
    EXPECT_EQ(g.shown("GAME.review"), c.review);
    g.advance(3000ms);
    // Three seconds take a running count from 5 to 2, while a held one still reads 5.
    EXPECT_EQ(g.num("timpul"), (c.interstitial || c.review) ? 5 : 2);
    if (c.review) g.tap("GAME.review.later");
    // At level 72 the review button has already started the count. One second later it must read
    // 4, not 3, so a second start must not double the ticks.
    if (c.interstitial) g.w().ads.onScreenDismissed();  // the second start changes nothing
    g.advance(1000ms);
    EXPECT_EQ(g.num("timpul"), (c.interstitial || c.review) ? 4 : 1);
}

INSTANTIATE_TEST_SUITE_P(Game, CountdownHolds,
                         ::testing::Values(HoldCase{7, false, false}, HoldCase{8, true, false},
                                           HoldCase{18, false, true}, HoldCase{72, true, true}),
                         [](const auto& p) { return "level" + std::to_string(p.param.level); });

TEST(Countdown, TicksShowFourToZeroThenStopAndAStartAtZeroCountsBelow) {
    Game g(freshDir("a"));
    g.toLevel1();
    std::vector<std::string> shown;
    // Five ticks bring the count from 5 to 0 and stop the timer, so the sixth second shows 0
    // again.
    for (int i = 0; i < 6; ++i) {
        g.advance(1000ms);
        shown.push_back(g.text("GAME.time_for_bonus.timeforbonus"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0", "0"}));
    EXPECT_FALSE(g.root().countdown._timer->running());
    g.w().ads.onScreenDismissed();  // an ad screen closed after the count ended
    g.advance(2000ms);
    EXPECT_EQ(g.text("GAME.time_for_bonus.timeforbonus"), "-2");
    g.tap("GAME.variante.varianta_corecta");
    EXPECT_EQ(g.text("GAME.greatJob.bonus.bonus2"), "00");
}

TEST(Countdown, ATickAwayFromTheGameScreenChangesNothingAndPlaysNothing) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    // The timer really runs here, so the unchanged 5 below shows that the tick itself checks for
    // the game screen.
    g.w().ads.onScreenDismissed();  // starts the timer on the title screen
    g.mark();
    g.advance(3000ms);
    EXPECT_EQ(g.num("timpul"), 5);
    for (auto& s : g.soundsSince()) EXPECT_NE(s, "timersound");
}

TEST(Restart, RestartAtLevel57LeavesTheStoreAsItWas) {
    Game g(freshDir("a"));
    g.toLevel1();
    while (g.num("gamelevel") < 57) g.playLevel();
    g.advance(100ms);
    const auto before = g.disk();
    // Without this check the comparison below could pass on a store that never reached level 57.
    ASSERT_EQ(std::get<double>(before.at("storedLevel")), 57);
    g.tap("GAME.FIRST_FRAME");
    EXPECT_TRUE(g.shown("GAME.tryagain"));
    g.tap("GAME.tryagain.try_yes");
    // The restart resets the fields in memory and writes nothing, so the disk still holds the game
    // at level 57.
    EXPECT_EQ(g.disk(), before);
    EXPECT_EQ(g.num("gamelevel"), 1);
    EXPECT_EQ(g.num("REALscore"), 0);
    EXPECT_EQ(g.num("ghiciteConsecutiv"), 0);
    EXPECT_EQ(g.root().deck.myArray.size(), 199u);
    EXPECT_EQ(g.num("backNumber"), 0);
}

TEST(Restart, TryNoHidesThePanelAndTheCountdownGoesOn) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.FIRST_FRAME");
    g.advance(1000ms);
    g.tap("GAME.tryagain.try_no");
    EXPECT_FALSE(g.shown("GAME.tryagain"));
    // The count fell from 5 to 4 while the panel was open: the panel does not pause it.
    EXPECT_EQ(g.num("timpul"), 4);
    EXPECT_TRUE(g.root().countdown._timer->running());
}

TEST(Restart, StepsStillPendingFromTheOldGameDoNothingToTheNewOne) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.playLevel();
    g.tap("GAME.variante.varianta_corecta");  // level 2: advance, tally, rating, fact panel, Next all pending
    const auto before = g.disk();
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    const auto afterRestart = g.disk();
    // Longer than the 4200 ms an answer needs before Next can be tapped, so any step left over
    // from the old game would have run by now.
    g.advance(5000ms);
    EXPECT_EQ(g.num("gamelevel"), 1);
    EXPECT_EQ(g.num("REALscore"), 0);
    EXPECT_EQ(g.disk(), afterRestart);
    EXPECT_EQ(std::get<double>(g.disk().at("storedLevel")), std::get<double>(before.at("storedLevel")));
}

}  // namespace
