// The game's screens at rest draw nothing: once what moves has stopped, a display frame
// finds no change, so the window neither draws nor shows a frame again.
#include <gtest/gtest.h>

#include <functional>

#include "frontend/offscreen.h"
#include "frontend/stage_renderer.h"
#include "game_fixture.h"

using gamefix::Game;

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
    g.advance(7000);  // the countdown over, every tween and timeline finished
    ASSERT_TRUE(g.shown(GetParam().shown));
    tob::OffscreenCanvas canvas(g.w().paths);
    canvas.pixels(g.w().stage);
    ASSERT_GT(canvas.renderer()->drawnRects(), 0u) << "the first draw draws the screen";
    size_t drawn = 0;
    for (int frame = 0; frame < 120; ++frame) {  // two seconds
        g.advance(1000.0 / 60);
        canvas.pixels(g.w().stage);
        drawn += canvas.renderer()->drawnRects();
    }
    EXPECT_EQ(drawn, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RestingDraw,
    ::testing::Values(RestingCase{"TheQuestion", [](Game&) {}, "GAME.variante.varianta_corecta"},
                      RestingCase{"TheResultPanel", [](Game& g) { g.tap("GAME.variante.varianta_corecta"); },
                                  "GAME.greatJob.next_photo"},
                      RestingCase{"TheHelpPanel", [](Game& g) { g.tap("GAME.extra.help_info"); }, "GAME.info_help"},
                      RestingCase{"TheQuitDialog", [](Game& g) { g.key(); }, "confirmQuit_mc"}),
    [](const ::testing::TestParamInfo<RestingCase>& i) { return std::string(i.param.name); });

}  // namespace
