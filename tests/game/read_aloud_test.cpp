// Names read aloud: a hold on an answer reads its name and does not answer; a tap
// answers and does not read; the result panel reads the animal's name; the sound
// settings switch it all off, and a hold is then a tap again, as without the feature.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/script_driver.h"
#include "game_fixture.h"

using namespace std::chrono_literals;
namespace {

using gamefix::Game;

// Only what came after the game's last mark counts, so a test calls mark() just before the act it
// checks, and words read while level 1 was being reached stay out.
std::vector<std::string> spokenSince(const Game& g) { return g.opsSince("speak"); }
// The answers' cues, without the countdown's ticks.
std::vector<std::string> cuesSince(const Game& g) {
    std::vector<std::string> out;
    // The countdown runs through these tests, so its ticks depend on how far a test advances the
    // clock. Left in, they would break the exact comparisons of cues below.
    for (const std::string& s : g.soundsSince())
        if (s != "timersound") out.push_back(s);
    return out;
}

// The point is in stage units, as pointerDown takes it: bounds with x 100 and w 200 give 200. The
// path must name an existing clip, since the result of at() is dereferenced unchecked.
rt::Point centreOf(Game& g, const std::string& path) {
    const rt::Rect b = rt::Stage::stageBounds(*g.at(path));
    return {b.x + b.w / 2, b.y + b.h / 2};
}

// At level 1, with the countdown running and no answer given.
struct Level1 : ::testing::Test {
    Game g{gamefix::freshDir("level1")};
    void SetUp() override { g.toLevel1(); }
    // The label's name differs from button to button: varianta_gresita2 holds varianta2, while
    // varianta_corecta holds varianta4.
    std::string nameOf(const std::string& button, const std::string& label) {
        return g.text("GAME.variante." + button + "." + label);
    }
};

TEST_F(Level1, AHoldReadsTheNameAndDoesNotAnswer) {
    const rt::Point p = centreOf(g, "GAME.variante.varianta_gresita2");
    const double level = g.num("gamelevel"), total = g.num("totalScore");
    g.mark();
    g.w().stage.pointerDown(p);
    // The finger is still down here, so the name must be read when the hold time is reached, not
    // at the release.
    g.advance(tob::ReadAloud::kHoldToRead);
    EXPECT_EQ(spokenSince(g), (std::vector<std::string>{nameOf("varianta_gresita2", "varianta2")}));
    g.w().stage.pointerUp(p);
    g.world->afterEvent();
    g.advance(300ms);
    EXPECT_TRUE(cuesSince(g).empty()) << "no click, no wrong-answer cue";
    EXPECT_EQ(g.num("totalScore"), total);
    // This field is 1 until its wrong answer is first pressed and 2 afterwards, so 1 shows that
    // the release was not taken as a tap.
    EXPECT_EQ(g.num("varianta_gresita_apasata2"), 1);
    EXPECT_EQ(g.num("gamelevel"), level);
}

TEST_F(Level1, AHoldOnTheRightAnswerDoesNotAnswerEither) {
    const rt::Point p = centreOf(g, "GAME.variante.varianta_corecta");
    g.mark();
    g.w().stage.pointerDown(p);
    g.advance(600ms);
    g.w().stage.pointerUp(p);
    // A right answer shows its panel within 700 ms and advances the level after 1000 ms, so this
    // wait would expose either one.
    g.advance(1000ms);
    EXPECT_EQ(spokenSince(g), (std::vector<std::string>{nameOf("varianta_corecta", "varianta4")}));
    EXPECT_FALSE(g.shown("GAME.greatJob"));
    EXPECT_EQ(g.num("gamelevel"), 1);
}

TEST_F(Level1, ATapAndAShortPressAnswerAndReadNothing) {
    const rt::Point p = centreOf(g, "GAME.variante.varianta_gresita1");
    g.mark();
    g.w().stage.pointerDown(p);
    g.w().stage.pointerUp(p);
    g.w().stage.pointerDown(p);
    g.advance(tob::ReadAloud::kHoldToRead - 100ms);
    g.w().stage.pointerUp(p);
    // Waits past the moment the second press would have become a hold, so a reading that its
    // release failed to cancel would be heard.
    g.advance(600ms);
    EXPECT_TRUE(spokenSince(g).empty());
    EXPECT_EQ(cuesSince(g), (std::vector<std::string>{"gamebuttons", "aaawrong", "gamebuttons", "aaawrong"}));
    // Two presses still leave 2, not 3: the field tells that the answer was pressed, not how
    // often.
    EXPECT_EQ(g.num("varianta_gresita_apasata1"), 2);
}

TEST_F(Level1, AFingerThatSlidesOffBeforeHalfASecondReadsNothing) {
    const rt::Point p = centreOf(g, "GAME.variante.varianta_gresita3");
    g.mark();
    g.w().stage.pointerDown(p);
    g.advance(200ms);
    g.w().stage.pointerMove({p.x, 20});  // up onto the tool bar's row, off every answer
    // 200 ms before the slide and 400 ms after it make 600 ms with the finger down, longer than a
    // hold needs.
    g.advance(400ms);
    EXPECT_TRUE(spokenSince(g).empty());
}

TEST_F(Level1, TheResultPanelReadsTheAnimalsName) {
    const std::string name = nameOf("varianta_corecta", "varianta4");
    g.mark();
    g.tap("GAME.variante.varianta_corecta");
    // Together with the next step this brackets the reading: nothing by 600 ms after the tap, the
    // name by 700 ms.
    g.advance(600ms);
    EXPECT_TRUE(spokenSince(g).empty());
    g.advance(100ms);
    EXPECT_EQ(spokenSince(g), (std::vector<std::string>{name}));
    EXPECT_EQ(g.text("GAME.greatJob.ANIMALname_greatJob"), name);
}

// The name read is the question's own, whatever the panel's label holds by then.
TEST_F(Level1, TheResultPanelReadsTheNameOfTheQuestionAnswered) {
    // Taken before the tap, because a right answer draws the next question and randomGen then
    // holds that one.
    const std::string name = g.w().catalogue->find(int(g.num("randomGen")))->correctName;
    g.at("GAME.greatJob.ANIMALname_greatJob")->setText("Not an animal");
    g.mark();
    g.tap("GAME.variante.varianta_corecta");
    g.advance(700ms);
    EXPECT_EQ(spokenSince(g), (std::vector<std::string>{name}));
}

TEST_F(Level1, SwitchedOffNothingIsReadAndAHoldIsATapAgain) {
    g.root().soundSettings.readAloudOn = false;
    const rt::Point p = centreOf(g, "GAME.variante.varianta_gresita1");
    g.mark();
    g.w().stage.pointerDown(p);
    g.advance(800ms);
    g.w().stage.pointerUp(p);
    g.advance(300ms);
    // The right answer is tapped too, so the switch is checked for the result panel's reading as
    // well as for the hold.
    g.tap("GAME.variante.varianta_corecta");
    g.advance(1000ms);
    EXPECT_TRUE(spokenSince(g).empty());
    EXPECT_EQ(g.num("varianta_gresita_apasata1"), 2);
}

TEST(ReadAloud, TheDriverPrintsEachWordReadAloud) {
    Game g(gamefix::freshDir("driver"));
    g.enterGame();
    std::ostringstream out;
    tob::ScriptDriver d(g.w(), out);
    const rt::Point p = centreOf(g, "GAME.variante.varianta_corecta");
    d.runLine("press " + std::to_string(p.x) + " " + std::to_string(p.y));
    d.runLine("advance 500");
    d.runLine("release " + std::to_string(p.x) + " " + std::to_string(p.y));
    // The closing quote after the name makes the whole text match, so a longer text that merely
    // starts with the name would fail.
    EXPECT_NE(out.str().find(R"("type":"speak","text":")" + g.text("GAME.variante.varianta_corecta.varianta4") + "\""),
              std::string::npos)
        << out.str();
}

}  // namespace
