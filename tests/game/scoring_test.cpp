// The level score: adjustments, time and streak bonuses, the level tally, the stars.
#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

struct ScoreCase {
    const char* name;
    int streakBefore;  // correct answers in a row before this level's
    int stickers;      // stickers peeled
    bool hint;
    int wrongTaps;         // taps on wrong answers, spread over the three buttons in turn
    int shares;            // share buttons tapped, in turn
    double answerAfterMs;  // from the level's start
    int levelscore;
    int totalGain;
    const char* bonus2;
    const char* bonus1;
    const char* secondsLeft;
    const char* cue;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class Scoring : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Scoring, TheLevelScoresAndTheTotalGrowsByTheSums) {
    const ScoreCase& c = GetParam();
    Game g(freshDir(c.name));
    g.toLevel1();
    for (int i = 1; i < c.streakBefore; ++i) {  // the tutorial counted one already
        g.answerRight();
        g.next();
    }
    ASSERT_EQ(g.num("ghiciteConsecutiv"), c.streakBefore);
    const double totalBefore = g.num("REALscore");
    const char* wrong[] = {"GAME.variante.varianta_gresita1", "GAME.variante.varianta_gresita2",
                           "GAME.variante.varianta_gresita3"};
    const char* share[] = {"GAME.extra.tweeter_button", "GAME.extra.facebook_button", "GAME.extra.google_button"};
    for (int i = 0; i < c.stickers; ++i) g.tap("GAME.stichere.sticker" + std::to_string(i + 1));
    if (c.hint) g.tap("GAME.extra.hint_info");
    for (int i = 0; i < c.wrongTaps; ++i) g.tap(wrong[i % 3]);
    for (int i = 0; i < c.shares; ++i) g.tap(share[i % 3]);
    g.advance(rt::Duration(c.answerAfterMs));
    g.tap("GAME.variante.varianta_corecta");
    EXPECT_EQ(g.text("GAME.greatJob.bonus.bonus2"), c.bonus2);
    EXPECT_EQ(g.text("GAME.greatJob.bonus.bonus1"), c.bonus1);
    EXPECT_EQ(g.text("GAME.greatJob.bonus.timpul_bonus_points"), c.secondsLeft);
    g.mark();
    g.advance(650ms);
    EXPECT_TRUE(g.shown("GAME.greatJob"));
    EXPECT_EQ(g.num("levelscore"), c.levelscore);
    EXPECT_EQ(g.num("REALscore"), totalBefore + c.totalGain);
    EXPECT_EQ(g.text("GAME.scor_level"), std::to_string(c.levelscore));
    EXPECT_EQ(g.text("GAME.realscore"), std::to_string(int(totalBefore) + c.totalGain));
    EXPECT_EQ(g.diskNumber("storedREALscore"), totalBefore + c.totalGain);
    g.advance(1001ms);
    std::vector<std::string> rating;
    for (auto& s : g.soundsSince())
        if (s == "great" || s == "fivestars" || s == "onestar") rating.push_back(s);
    EXPECT_EQ(rating, c.cue ? std::vector<std::string>{c.cue} : std::vector<std::string>{});
    g.advance(3000ms);
    const int starFrame = int(std::ceil(c.levelscore / 10.0)) + 1;
    if (starFrame >= 1) {
        EXPECT_EQ(g.frame("GAME.greatJob.stars"), starFrame);
        EXPECT_FALSE(g.at("GAME.greatJob.stars")->isPlaying());
    }
    EXPECT_EQ(g.num("ghiciteConsecutiv"), c.wrongTaps ? 1 : c.streakBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Game, Scoring,
                         ::testing::Values(
                             // nothing used, after the countdown, streak under 3: 280, great, star frame 29
                             ScoreCase{"plain", 1, 0, false, 0, 0, 5100, 280, 280, "00", "00", "0", "great"},
                             // before the first tick with a streak of 4: 280 + 50 + 20
                             ScoreCase{"fastStreak", 4, 0, false, 0, 0, 0, 350, 280, "50", "20", "5", "fivestars"},
                             // the fourth in a row is the first with a streak bonus: 3 x 5
                             ScoreCase{"firstStreakBonus", 3, 0, false, 0, 0, 5100, 295, 280, "00", "15", "0",
                                       "fivestars"},
                             // everything used and all stickers peeled, after the countdown
                             ScoreCase{"worst", 1, 28, true, 3, 0, 5100, -200, -200, "00", "00", "0", "onestar"},
                             // one wrong answer: 50
                             ScoreCase{"oneWrong", 1, 0, false, 1, 0, 5100, 230, 230, "00", "00", "0", "great"},
                             // 18 stickers: 100, the top of the lowest band
                             ScoreCase{"band100", 1, 18, false, 0, 0, 5100, 100, 100, "00", "00", "0", "onestar"},
                             // 11 stickers: 170, no rating sound; answered within the third second: 30
                             ScoreCase{"middle", 1, 11, false, 0, 0, 2500, 200, 170, "30", "00", "3", "great"},
                             // all three shares: 430, within the fifth second: 10
                             ScoreCase{"shares", 1, 0, false, 0, 3, 4500, 440, 430, "10", "00", "1", "fivestars"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScoreModel, TheNextLevelRestoresItsSumsAndLateTapsDoNotCount) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.answerRight();
    const double total = g.num("REALscore");
    // After the tally the result panel covers them: taps that still got there would show, not count.
    g.tapUnder("GAME.stichere.sticker5");
    g.tapUnder("GAME.extra.hint_info");
    EXPECT_EQ(g.text("GAME.text2"), "270");
    EXPECT_EQ(g.text("GAME.text1"), "-50");
    g.next();
    EXPECT_EQ(g.num("REALscore"), total);
    EXPECT_EQ(g.num("score_stickere"), 280);
    EXPECT_EQ(g.num("totalScore"), 0);
    EXPECT_EQ(g.num("hint_apasat"), 1);
    // The fresh question's scoreboard shows what the level starts with.
    EXPECT_EQ(g.text("GAME.text2"), "280");
    EXPECT_EQ(g.text("GAME.text1"), "0");
    EXPECT_EQ(g.text("GAME.greatJob.bonus.bonus1"), "00");
    EXPECT_TRUE(g.shown("GAME.stichere.sticker5"));
    EXPECT_EQ(g.frame("GAME.stichere.sticker5"), 1);
    EXPECT_FALSE(g.shown("GAME.hinturi"));
}

TEST(ScoreModel, AWrongTapWithin650msOfTheRightOneEntersTheTally) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.advance(5100ms);
    g.tap("GAME.variante.varianta_corecta");
    g.advance(300ms);
    g.tap("GAME.variante.varianta_gresita2");
    g.advance(400ms);
    EXPECT_EQ(g.num("levelscore"), 230);
    EXPECT_EQ(g.num("ghiciteConsecutiv"), 0);
}

TEST(ScoreModel, TheHighScoreStarsFollowTheShownTotal) {
    Game g(freshDir("a"));
    g.toLevel1();
    for (int i = 0; i < 2; ++i) {
        g.answerRight();
        g.next();
    }
    // total 280 (tutorial) + 2 x 280 = 840, rounded to 1 thousand: frame 2
    EXPECT_EQ(g.num("REALscore"), 840);
    EXPECT_EQ(g.frame("GAME.stars_highscore"), 2);
    EXPECT_FALSE(g.at("GAME.stars_highscore")->isPlaying());
}

TEST(ScoreModel, StickersAndTheHintChargeOncePerLevel) {
    Game g(freshDir("a"));
    g.toLevel1();
    for (int i = 1; i <= 28; ++i) g.tap("GAME.stichere.sticker" + std::to_string(i));
    EXPECT_EQ(g.text("GAME.text2"), "0");
    EXPECT_FALSE(g.tappable("GAME.stichere.sticker1") &&
                 g.at("GAME.stichere.sticker1")->hasListener(rt::ev::Click, "dispare"));
    g.advance(200ms);
    EXPECT_FALSE(g.shown("GAME.stichere.sticker1"));  // peeled off: frame 5 hides it
    g.tap("GAME.extra.hint_info");
    g.tap("GAME.extra.hint_info");
    EXPECT_EQ(g.num("totalScore"), -50);
    for (int i = 0; i < 3; ++i) g.tap("GAME.variante.varianta_gresita3");
    EXPECT_EQ(g.num("totalScore"), -100);  // the same wrong answer three times costs 50 once
    EXPECT_EQ(g.text("GAME.text1"), "-100");
    EXPECT_TRUE(g.shown("GAME.hinturi"));
    EXPECT_EQ(g.text("GAME.hinturi"), g.text("GAME.greatJob.panou_hinturi.hinturi_GreatJob"));
    EXPECT_GE(g.frame("GAME.extra.hint_info"), 3);
    g.w().stage.over(g.at("GAME.extra.hint_info"));
    EXPECT_GE(g.frame("GAME.extra.hint_info"), 3);  // the hover pair is off until the next level
}

}  // namespace
