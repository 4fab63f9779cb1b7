// The house interstitial in a game, as the window shows it: what plays under it costs
// no drawing, at rest nothing is drawn, and once closed the screen below shows as it is.
#include <gtest/gtest.h>

#include "frontend/offscreen.h"
#include "frontend/stage_renderer.h"
#include "game_fixture.h"

using gamefix::freshDir;

using namespace std::chrono_literals;
namespace {

struct HouseInterstitial : ::testing::Test {
    gamefix::Game g{freshDir("g"), 7, {160, 1280}, std::nullopt, true};
    tob::HouseAds& ads() { return g.w().localServices->houseAds(); }
    // Next into level 8 requests the interstitial; it loads a moment later.
    void toTheEighthNext() {
        g.toLevel1();
        for (int level = 1; level < 7; ++level) g.playLevel();
        g.answerRight();
        g.next();
        ASSERT_EQ(g.num("gamelevel"), 8);
    }
    // The rectangles drawn by the display frames of ms of the virtual clock, one draw a frame.
    size_t rectsDrawnOver(tob::OffscreenCanvas& canvas, double ms) {
        size_t drawn = 0;
        for (double t = 0; t < ms; t += 1000.0 / 60) {
            g.advance(rt::Duration(1000.0 / 60));
            canvas.pixels(g.w().stage);
            drawn += canvas.renderer()->drawnRects();
        }
        return drawn;
    }
};

TEST_F(HouseInterstitial, OverTheResultPanelItsAnimationsDrawNothingAndItsClosingShowsThePanel) {
    toTheEighthNext();
    g.tap("GAME.variante.varianta_corecta");  // answered while the ad loads
    g.advance(tob::HouseAds::kInterstitialLoadsIn);
    ASSERT_TRUE(ads().interstitial());
    ASSERT_TRUE(g.shown("houseInterstitial.closeBtn"));
    tob::OffscreenCanvas canvas(g.w().paths);
    canvas.pixels(g.w().stage);
    // The result panel opens and plays under the full-screen ad: its stars fill, its Next shows.
    ASSERT_TRUE(g.shown("GAME.greatJob"));
    EXPECT_FALSE(g.w().stage.framesChangeNothing()) << "something plays under the ad";
    EXPECT_EQ(rectsDrawnOver(canvas, 4000), 0u) << "what the ad hides all over is not drawn";
    EXPECT_TRUE(g.shown("GAME.greatJob.next_photo"));
    EXPECT_EQ(rectsDrawnOver(canvas, 2000), 0u) << "at rest nothing is drawn";

    g.w().dismissAdScreen();  // as "ad dismissed" or the close button
    g.w().afterEvent();
    EXPECT_FALSE(ads().interstitial());
    EXPECT_FALSE(g.at("houseInterstitial"));
    const std::vector<std::uint32_t> shown = canvas.pixels(g.w().stage);
    EXPECT_GT(canvas.renderer()->drawnRects(), 0u);
    EXPECT_EQ(shown, tob::renderStageToPixels(g.w().stage, g.w().paths, 1280, 800))
        << "the panel as it now is, not as it was when the ad came";
}

TEST_F(HouseInterstitial, OverTheQuestionItHoldsTheCountdownUntilClosedAndThenItRuns) {
    toTheEighthNext();
    g.advance(tob::HouseAds::kInterstitialLoadsIn + 3000ms);
    ASSERT_TRUE(ads().interstitial());
    EXPECT_EQ(g.num("timpul"), 5) << "the countdown waits for the ad";
    g.tap("houseInterstitial.closeBtn");
    EXPECT_FALSE(ads().interstitial());
    g.advance(2100ms);
    EXPECT_EQ(g.num("timpul"), 3);
}

}  // namespace
