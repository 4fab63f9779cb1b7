// What the scoreboard and the result panel say, read through the driver as a player
// reads them: every number shown agrees with the score it stands for.
#include <filesystem>
#include <fstream>

#include "driver_session.h"

using gamefix::freshDir;
using gamefix::Session;
using gamefix::storedGameAt;

namespace {

int number(const std::string& text) { return std::stoi(text); }


// The scoreboard of a fresh question shows what the level starts with, whatever the level
// before it left there, and a resumed game shows its level score, not its total.
TEST(Scoreboard, AFreshQuestionShowsTheValuesTheLevelStartsWith) {
    Session s(freshDir("a"));
    s.toLevel1();
    s.playTheWorstLevel();
    EXPECT_EQ(s.text("GAME.greatJob.scor_level_greatJob"), "-200");
    s.play("tap GAME.greatJob.next_photo");
    for (auto [text, field, value] : {std::tuple{"GAME.text2", "score_stickere", 280},
                                      std::tuple{"GAME.text1", "totalScore", 0},
                                      std::tuple{"GAME.scor_level", "levelscore", 0}}) {
        EXPECT_EQ(s.get(field), value) << field;
        EXPECT_EQ(s.text(text), std::to_string(value)) << text;
    }
    // The first leaf of the new level is charged from 280.
    s.play("tap GAME.stichere.sticker1");
    EXPECT_EQ(s.text("GAME.text2"), "270");

    Session resumed(storedGameAt("b", 57, 9120));
    resumed.play(Session::kToTheTutorial);
    EXPECT_EQ(resumed.text("GAME.game_level"), "57");
    EXPECT_EQ(resumed.text("GAME.realscore"), "9120");
    EXPECT_EQ(resumed.text("GAME.scor_level"), "0");
    EXPECT_EQ(resumed.get("levelscore"), 0);
    EXPECT_EQ(resumed.text("GAME.text2"), "280");
    EXPECT_EQ(resumed.text("GAME.text1"), "0");
}

// The result panel lists what made the level's score and shows it as their sum, with the
// total under it.
struct PanelCase {
    const char* name;
    std::string taps;  // during the level, before the right name
    int inARow;        // right names in a row before this level's (the tutorial's counts)
    int levelScore;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class ResultPanelSum : public ::testing::TestWithParam<PanelCase> {};

TEST_P(ResultPanelSum, ReadsAsTheSumOfWhatItListsWithTheTotalUnderIt) {
    const PanelCase& c = GetParam();
    Session s(freshDir(c.name));
    s.toLevel1();
    for (int i = 1; i < c.inARow; ++i)
        s.play("tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo");
    const int totalBefore = s.get("REALscore").get<int>();
    s.play(c.taps + "tap GAME.variante.varianta_corecta\nadvance 4200");
    ASSERT_TRUE(s.shown("GAME.greatJob"));
    const char* listed[] = {"GAME.greatJob.text2_greatJob", "GAME.greatJob.text1_greatJob",
                            "GAME.greatJob.bonus.bonus2", "GAME.greatJob.bonus.bonus1"};
    int sum = 0;
    for (const char* row : listed) {
        EXPECT_TRUE(s.shown(row)) << row;
        sum += number(s.text(row));
    }
    EXPECT_EQ(s.get("levelscore"), c.levelScore);
    EXPECT_EQ(sum, c.levelScore);
    EXPECT_EQ(s.text("GAME.greatJob.scor_level_greatJob"), std::to_string(c.levelScore));
    EXPECT_TRUE(s.shown("GAME.greatJob.scor_level_greatJob"));
    // The total gains the leaves and the bonus and cost; the time and streak bonuses count for the stars only.
    const int gain = number(s.text("GAME.greatJob.text2_greatJob")) + number(s.text("GAME.greatJob.text1_greatJob"));
    EXPECT_EQ(s.get("REALscore"), totalBefore + gain);
    EXPECT_EQ(s.text("GAME.greatJob.realscore_greatJob"), std::to_string(totalBefore + gain));
    // Listed in that order from the top, the level score under them and the total under it.
    double y = -1;
    for (const char* row : {"GAME.greatJob.text2_greatJob", "GAME.greatJob.text1_greatJob",
                            "GAME.greatJob.bonus.bonus2", "GAME.greatJob.bonus.bonus1",
                            "GAME.greatJob.scor_level_greatJob", "GAME.greatJob.realscore_greatJob"}) {
        const double top = s.play(std::string("bounds ") + row).at(0)["y"].get<double>();
        EXPECT_GT(top, y) << row;
        y = top;
    }
}

std::string leaves(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "tap GAME.stichere.sticker" + std::to_string(i) + "\n";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Game, ResultPanelSum,
    ::testing::Values(
        // everything used and every leaf peeled, after the countdown: -200
        PanelCase{"worst", leaves(28) + "tap GAME.extra.hint_info\ntap GAME.variante.varianta_gresita1\n"
                                        "tap GAME.variante.varianta_gresita2\ntap GAME.variante.varianta_gresita3\n"
                                        "advance 5200\n",
                  1, -200},
        // at once, with four right names in a row before it: 280 + 50 time bonus + 4 x 5 streak bonus
        PanelCase{"fastStreak", "", 4, 350},
        // three leaves and a share, within the third second: 250 + 50 + 30
        PanelCase{"mixed", leaves(3) + "tap GAME.extra.tweeter_button\nadvance 2500\n", 1, 330}),
    [](const auto& p) { return std::string(p.param.name); });

// The tutorial's result panel is a result panel like the others.
TEST(ResultPanelRows, TheTutorialsPanelReadsAsItsSumToo) {
    Session s(freshDir("a"));
    s.play(std::string(Session::kToTheTutorial) +
           "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
           "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.stichere.sticker4\ntap GAME.variante.varianta_corecta\n"
           "advance 1100\ntap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 500");
    const int sum = number(s.text("GAME.greatJob.text2_greatJob")) + number(s.text("GAME.greatJob.text1_greatJob")) +
                    number(s.text("GAME.greatJob.bonus.bonus2")) + number(s.text("GAME.greatJob.bonus.bonus1"));
    EXPECT_EQ(s.text("GAME.greatJob.text2_greatJob"), "270");
    EXPECT_EQ(sum, s.get("levelscore").get<int>());
    EXPECT_EQ(s.text("GAME.greatJob.scor_level_greatJob"), std::to_string(sum));
}

// After the last level the result panel behind the end card keeps what the last level scored.
TEST(ResultPanelRows, BehindTheEndCardItKeepsTheLastLevelsNumbers) {
    Session s(storedGameAt("a", 200, 40000));
    s.play(std::string(Session::kToTheTutorial) + "tap GAME.variante.varianta_corecta\nadvance 4200");
    const std::string time = s.text("GAME.greatJob.bonus.bonus2"), level = s.text("GAME.greatJob.scor_level_greatJob");
    EXPECT_EQ(time, "50");
    s.play("tap GAME.greatJob.next_photo");
    ASSERT_TRUE(s.shown("GAME.tryagainend"));
    EXPECT_TRUE(s.shown("GAME.greatJob"));
    EXPECT_EQ(s.text("GAME.greatJob.bonus.bonus2"), time);
    EXPECT_EQ(s.text("GAME.greatJob.scor_level_greatJob"), level);
    EXPECT_EQ(s.text("GAME.greatJob.gamelevel_GreatJob"), "200");
}

}  // namespace
