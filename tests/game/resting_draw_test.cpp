// The game's screens at rest draw nothing: once what moves has stopped, a display frame
// finds no change, so the window neither draws nor shows a frame again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "frontend/offscreen.h"
#include "frontend/stage_renderer.h"
#include "game_fixture.h"

using gamefix::Game;

using namespace std::chrono_literals;
namespace {

struct RestingCase {
    const char* name;
    std::function<void(Game&)> reach;  // from the question of level 1, its countdown running
    const char* shown;                 // what then shows on top
};

void PrintTo(const RestingCase& c, std::ostream* os) { *os << c.name; }

class RestingDraw : public ::testing::TestWithParam<RestingCase> {};

TEST_P(RestingDraw, DrawsNothingOnceStill) {
    Game g(gamefix::freshDir("g"));
    g.toLevel1();
    GetParam().reach(g);
    g.advance(7000ms);  // the countdown over, every tween and timeline finished
    ASSERT_TRUE(g.shown(GetParam().shown));
    tob::OffscreenCanvas canvas(g.w().paths);
    canvas.pixels(g.w().stage);
    ASSERT_GT(canvas.renderer()->drawnRects(), 0u) << "the first draw draws the screen";
    size_t drawn = 0;
    for (int frame = 0; frame < 120; ++frame) {  // two seconds
        g.advance(rt::Duration(1000.0 / 60));
        canvas.pixels(g.w().stage);
        drawn += canvas.renderer()->drawnRects();
    }
    EXPECT_EQ(drawn, 0u);
    EXPECT_TRUE(g.w().stage.framesChangeNothing())
        << "a window's frames rest: the star meters, stopped, keep no frames awake";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RestingDraw,
    ::testing::Values(RestingCase{"TheQuestion", [](Game&) {}, "GAME.variante.varianta_corecta"},
                      RestingCase{"TheResultPanel", [](Game& g) { g.tap("GAME.variante.varianta_corecta"); },
                                  "GAME.greatJob.next_photo"},
                      RestingCase{"TheHelpPanel", [](Game& g) { g.tap("GAME.extra.help_info"); }, "GAME.info_help"},
                      RestingCase{"TheQuitDialog", [](Game& g) { g.key(); }, "confirmQuit_mc"}),
    [](const ::testing::TestParamInfo<RestingCase>& i) { return std::string(i.param.name); });

// Above 30,000 points the snail crawls for 5000 seconds, an eighth of a pixel a second: a
// window's frames rest between its pixels, each woken when the next is due, and what is
// drawn then is where the snail is (what a frame at every beat would have shown).
TEST(RestingFrames, TheSnailsCrawlWakesFramesOnlyForItsNextPixel) {
    Game g(gamefix::freshDir("g"));
    g.toLevel1();
    g.answerRight();
    g.root().scoring.REALscore = 31000;
    g.next();
    g.advance(7000ms);
    rt::Stage& stage = g.w().stage;
    ASSERT_EQ(stage.tweens().active(), 2u) << "the snail's glide runs";
    const double pixel = 1;  // a window as wide as the stage
    for (int step = 0; step < 3; ++step) {
        const double until = stage.framesQuietUntil(pixel);
        ASSERT_GT(until - g.w().loop.now(), 2000) << "frames rest for seconds at a time";
        const rt::ClipPtr snail = g.at("GAME.alive.melc1");
        const rt::Point before = snail->localToGlobal({0, 0});
        g.advance(rt::Duration(until - g.w().loop.now() + 1000.0 / 60 + 1));
        const rt::Point after = snail->localToGlobal({0, 0});
        EXPECT_GE(std::max(std::abs(after.x - before.x), std::abs(after.y - before.y)), pixel - 1e-9)
            << "the next pixel came";
    }
}

}  // namespace
