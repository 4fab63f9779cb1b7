// The music player and the volume slider, as they run on the title screen.
#include <limits>
#include <set>
#include <vector>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

struct WidgetTest : ::testing::Test {
    Game g{freshDir("w")};
    void SetUp() override { g.toTitle(); }
    rt::ClipPtr player() { return g.at("Titlescreen.musicPlayer"); }
    std::vector<double> musicStarts() {
        std::vector<double> out;
        for (auto& h : g.since("sound"))
            if (h.op == "music") out.push_back(h.from);
        return out;
    }
};

TEST_F(WidgetTest, PlaysAtOncePausesResumesAtThePositionAndLoopsFromTheStart) {
    ASSERT_TRUE(player());
    EXPECT_EQ(g.frame("Titlescreen.musicPlayer.play_btn"), 2);
    const double started = g.w().recorder.of("sound")[0].op == "music" ? 0 : -1;
    EXPECT_EQ(started, 0);
    g.advance(rt::Duration(12000 - (g.now() - 533.333)));  // 12 s into the music
    g.mark();
    g.tap("Titlescreen.musicPlayer.play_btn");
    EXPECT_EQ(g.frame("Titlescreen.musicPlayer.play_btn"), 1);
    g.advance(5000ms);
    g.tap("Titlescreen.musicPlayer.play_btn");
    ASSERT_EQ(musicStarts().size(), 1u);
    EXPECT_NEAR(musicStarts()[0], 12000, 20);
    EXPECT_EQ(g.frame("Titlescreen.musicPlayer.play_btn"), 2);
    g.mark();
    g.advance(40000ms);  // past the end: the loop starts again from 0, not from 12 s
    ASSERT_GE(musicStarts().size(), 1u);
    EXPECT_EQ(musicStarts()[0], 0);
}

TEST_F(WidgetTest, TheMeterFollowsTheMusicAndTheVolumeFollowsTheKnob) {
    std::set<int> heights;
    for (int i = 0; i < 120; ++i) {
        g.advance(rt::Duration(1000.0 / 60));
        heights.insert(g.frame("Titlescreen.musicPlayer._equalizer._eq13"));
    }
    // The bars move with the music: three heights or more in its quiet opening bars.
    EXPECT_GE(heights.size(), 3u);
    auto* mp = player().get();
    rt::Clip* knob = mp->find("volumeSlider.sliderKnob");
    knob->setX(0);
    g.advance(20ms);
    std::set<int> silent;
    for (int i = 0; i < 30; ++i) {
        g.advance(rt::Duration(1000.0 / 60));
        silent.insert(g.frame("Titlescreen.musicPlayer._equalizer._eq13"));
    }
    EXPECT_EQ(silent, std::set<int>{1});  // volume 0: the peaks drop to nothing
}

// The player keeps reading the meter's bars and the knob while they are replaced under it.
TEST_F(WidgetTest, TheMeterAndTheVolumeFollowABarAndAKnobPutInPlaceOfTheOldOnes) {
    rt::Clip* eq = player()->child("_equalizer");
    rt::Clip* slider = player()->child("volumeSlider");
    g.advance(1000ms);  // the player has read its parts many times
    eq->removeChild(eq->child("_eq13"));
    rt::ClipPtr bar = rt::Clip::create("_eq13", &g.w().library.get("MeterBar"), &g.w().library);
    eq->addChild(bar);
    std::set<int> heights;
    for (int i = 0; i < 120; ++i) {
        g.advance(rt::Duration(1000.0 / 60));
        heights.insert(bar->currentFrame());
    }
    EXPECT_GE(heights.size(), 3u);  // the new bar moves with the music
    slider->removeChild(slider->child("sliderKnob"));
    rt::ClipPtr knob = rt::Clip::create("sliderKnob", &g.w().library.get("SliderKnob"), &g.w().library);
    knob->setX(0);  // volume 0
    slider->addChild(knob);
    g.advance(20ms);
    std::set<int> silent;
    for (int i = 0; i < 30; ++i) {
        g.advance(rt::Duration(1000.0 / 60));
        silent.insert(bar->currentFrame());
        silent.insert(g.frame("Titlescreen.musicPlayer._equalizer._eq1"));
    }
    EXPECT_EQ(silent, std::set<int>{1});  // the new knob's volume holds the peaks at nothing
}

// A window's frames rest between the meter's changes: at each frame the meter tells when
// its bars next differ, every frame before then shows the same bars, and the frame then
// shows new ones (unless it only looked as far ahead as it does).
TEST_F(WidgetTest, TheMeterForeseesTheFrameItsBarsNextChangeAt) {
    rt::EventLoop& loop = g.w().loop;
    rt::Stage& stage = g.w().stage;
    rt::Clip* eq = player()->child("_equalizer");
    auto bars = [eq] {
        std::vector<int> heights;
        for (const auto& bar : eq->children()) heights.push_back(bar->currentFrame());
        return heights;
    };
    auto frameAt = [](std::uint64_t k) { return double(k) * 1000.0 / rt::kDisplayFps; };
    std::uint64_t k = g.w().frames->frames();
    loop.runUntil(frameAt(k));
    int framesRun = 0, wakes = 0, changedAtWake = 0;
    while (framesRun < 600) {  // ten seconds of music
        const std::vector<int> shown = bars();
        const double until = stage.framesQuietUntil(1);
        ASSERT_GT(until, loop.now()) << "the bars show the music's level at " << loop.now();
        ASSERT_LT(until, loop.now() + 1000) << "the meter looks again within a second";
        while (frameAt(k + 1) < until - 1e-6) {
            loop.runUntil(frameAt(++k));
            ++framesRun;
            ASSERT_EQ(bars(), shown) << "a frame before the foreseen change changed the bars at " << loop.now();
        }
        loop.runUntil(frameAt(++k));
        ++framesRun;
        ++wakes;
        if (bars() != shown) ++changedAtWake;
    }
    EXPECT_LT(wakes, framesRun / 2) << "most frames would change nothing";
    EXPECT_GE(changedAtWake * 10, wakes * 8) << "the bars change at the frames foreseen";
}

// Paused, the meter rests for good; a move of the knob needs a frame (for the volume),
// and after it the player rests again.
TEST_F(WidgetTest, ThePausedPlayerLetsFramesRestUntilTheKnobMoves) {
    rt::Stage& stage = g.w().stage;
    g.tap("Titlescreen.musicPlayer.play_btn");
    g.advance(50ms);
    EXPECT_EQ(stage.framesQuietUntil(1), std::numeric_limits<double>::infinity());
    rt::Clip* knob = player()->find("volumeSlider.sliderKnob");
    knob->setX(knob->x() - 10);
    EXPECT_EQ(stage.framesQuietUntil(1), g.now()) << "the volume follows the knob at the next frame";
    g.advance(20ms);
    EXPECT_EQ(stage.framesQuietUntil(1), std::numeric_limits<double>::infinity());
    g.tap("Titlescreen.musicPlayer.play_btn");
    g.advance(20ms);
    EXPECT_LT(stage.framesQuietUntil(1), g.now() + 1000) << "playing again, the meter moves";
}

TEST_F(WidgetTest, StoppedFromOutsideThePlayerStillThinksItPlays) {
    g.w().sound->stopAll();
    g.mark();
    g.tap("Titlescreen.musicPlayer.play_btn");  // takes the pause branch
    EXPECT_EQ(g.frame("Titlescreen.musicPlayer.play_btn"), 1);
    EXPECT_TRUE(musicStarts().empty());
    g.tap("Titlescreen.musicPlayer.play_btn");
    ASSERT_EQ(musicStarts().size(), 1u);
    EXPECT_GT(musicStarts()[0], 0);  // from the stored position
}

TEST_F(WidgetTest, TheKnobDragsWithinTheTrackAndATapOnTheTrackSnapsOnlyStrictlyInside) {
    rt::Clip* slider = player()->child("volumeSlider");
    rt::Clip* knob = slider->child("sliderKnob");
    rt::Clip* track = slider->child("sliderTrack");
    EXPECT_EQ(slider->children().back().get(), knob);  // the knob is on top
    const double knobW = knob->width(), trackW = track->width();
    auto stageAt = [&](double x) { return slider->localToGlobal({x, 0}); };
    // Drag: from the knob's centre far to the right, then far to the left.
    rt::Point grip = knob->localToGlobal({knobW / 2, 0});
    g.w().stage.pointerDown(grip);
    g.w().stage.pointerMove(stageAt(1000));
    EXPECT_DOUBLE_EQ(knob->x(), track->x() + trackW - knobW);
    g.w().stage.pointerMove(stageAt(-1000));
    EXPECT_DOUBLE_EQ(knob->x(), track->x());
    EXPECT_DOUBLE_EQ(knob->y(), 0);
    g.w().stage.pointerUp(stageAt(-1000));
    g.w().stage.pointerMove(stageAt(50));
    EXPECT_DOUBLE_EQ(knob->x(), track->x());  // released: no more dragging

    struct Snap {
        double x;
        bool moves;
    };
    const double bound = trackW - knobW;
    for (Snap s : {Snap{knobW - 1, false}, Snap{knobW, false}, Snap{knobW + 5, true}, Snap{bound, false},
                   Snap{bound - 1, true}}) {
        knob->setX(0);
        // A tap on the track at that point (the knob may lie over it; the track still hears it).
        rt::Event tapOnTrack{rt::ev::Click, track->shared_from_this(), nullptr, stageAt(s.x), true};
        rt::dispatchBubbling(tapOnTrack);
        EXPECT_EQ(knob->x() == s.x, s.moves) << s.x;
        EXPECT_EQ(*player()->child("mouse_txt")->text(), "Mouse X on slider is: " + tob::numberText(s.x));
    }
}

TEST_F(WidgetTest, LeavingTheStageAfterLeavingTheKnobEndsTheDrag) {
    rt::Clip* slider = player()->child("volumeSlider");
    rt::Clip* knob = slider->child("sliderKnob");
    g.w().stage.pointerDown(knob->localToGlobal({5, 0}));
    g.w().stage.pointerMove(slider->localToGlobal({40, 200}));  // off the knob: a leave seen at the stage
    g.w().stage.pointerLeave();
    const double x = knob->x();
    g.w().stage.pointerMove(slider->localToGlobal({90, 0}));
    EXPECT_EQ(knob->x(), x);
}

TEST_F(WidgetTest, TheMusicStopsWhenItsScreenIsLeftAndBackDoesNotLayASecondCopyOnIt) {
    auto countOf = [this](const char* kind) {
        int n = 0;
        for (auto& h : g.since(kind)) n += h.op == "music";
        return n;
    };
    g.mark();
    g.tap("Titlescreen.play_btn");
    g.advance(100ms);
    EXPECT_FALSE(player());
    EXPECT_EQ(countOf("sound-stop"), 1);  // the title's music, with its screen
    g.key();                              // Back on the preloader: the title screen again
    g.advance(100ms);
    ASSERT_TRUE(player());
    EXPECT_EQ(countOf("sound"), 1);  // its own music, and only that one plays
    EXPECT_EQ(countOf("sound") - countOf("sound-stop"), 0);
    g.tap("Titlescreen.play_btn");
    g.advance(100ms);
    EXPECT_EQ(countOf("sound-stop"), 2);
}

}  // namespace
