/*
 * Takes clips through timelines described in a small JSON library and checks which frame shows,
 * which children exist and which scripts have run. The text becomes a Library, and Clip::create()
 * builds an instance from one of its entries. Clips then move in two ways: by a direct jump, which
 * needs no stage, or by stage.frame(), for which they are first added under the stage's root.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "runtime/event_loop.h"
#include "runtime/stage.h"

using namespace rt;

namespace {

const char* kTimelines = R"({
  "Screens": {
    "frames": 3,
    "labels": {"Two": 2, "Three": 3},
    "scripts": {"1": "stop"},
    "children": [
      {"name": "first", "clip": "Box", "frames": [1, 1]},
      {"name": "second", "clip": "Box", "frames": [2, 3]},
      {"name": "always", "clip": "Box"}
    ]
  },
  "Box": { "graphics": [ {"rect": [0, 0, 10, 10], "fill": "#ff0000"} ] },
  "Loop": { "frames": 4 },
  "Sticker": { "frames": 5, "scripts": {"1": "stop", "5": "stop; hide self"}, "children": [{"name": "self"}] },
  "Flow": { "frames": 3, "scripts": {"2": ["stop", "call reached"]} }
})";

// Members are built in the order declared, so loop has to stand before stage, which is constructed
// with it.
struct TimelineTest : ::testing::Test {
    Library lib = libraryOf(kTimelines);
    EventLoop loop;
    Stage stage{loop, 100, 100};
};

TEST_F(TimelineTest, LabelsAndNumbersReachFramesAndChildrenFollowTheirSpans) {
    ClipPtr s = Clip::create("s", &lib.get("Screens"), &lib);
    // Frame 1 carries a stop script, which has already run by the time create() returns.
    EXPECT_FALSE(s->isPlaying());
    ASSERT_TRUE(s->child("first"));
    EXPECT_FALSE(s->child("second"));
    Clip* always = s->child("always");

    s->gotoAndStop("Two");
    EXPECT_EQ(s->currentFrame(), 2);
    EXPECT_EQ(s->currentLabel(), "Two");
    EXPECT_FALSE(s->child("first"));
    ClipPtr second = s->childPtr("second");
    ASSERT_TRUE(second);
    EXPECT_EQ(s->child("always"), always);  // a child spanning both frames is kept

    s->gotoAndStop(3);
    EXPECT_EQ(s->childPtr("second"), second);  // same span: same instance
    // Frame 1 lies outside the span 2 to 3, so this removes the child and the next jump has to
    // build another.
    s->gotoAndStop(1);
    s->gotoAndStop("Two");
    EXPECT_NE(s->childPtr("second"), second);  // entered afresh: a new instance
}

TEST_F(TimelineTest, FrameScriptsRunOnEntryButNotWhenTheFrameAlreadyShows) {
    ClipPtr s = Clip::create("s", &lib.get("Screens"), &lib);
    int entries = 0;
    s->setFrameScript(2, [&] { ++entries; });
    s->gotoAndStop(2);
    s->gotoAndStop("Two");
    s->gotoAndPlay(2);
    // Only the first jump enters frame 2; the label and the play jump find it already showing.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(s->isPlaying());  // the play state still changes
}

TEST_F(TimelineTest, PlayingClipAdvancesOneFramePerDisplayFrameAndLoops) {
    ClipPtr l = Clip::create("l", &lib.get("Loop"), &lib);
    stage.root().addChild(l);
    EXPECT_TRUE(l->isPlaying());
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        stage.frame();
        frames.push_back(l->currentFrame());
    }
    // A clip starts on frame 1, so the first display frame already shows 2.
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 1, 2}));
}

TEST_F(TimelineTest, ContentScriptsStopHideAndCallActions) {
    ClipPtr st = Clip::create("st", &lib.get("Sticker"), &lib);
    stage.root().addChild(st);
    EXPECT_FALSE(st->isPlaying());
    st->gotoAndPlay(1);
    EXPECT_TRUE(st->isPlaying());  // frame 1 already shows: its stop does not run again
    // Four frames reach frame 5. The other six would loop back to 1 if its stop did not hold.
    for (int i = 0; i < 10; ++i) stage.frame();
    EXPECT_EQ(st->currentFrame(), 5);
    EXPECT_FALSE(st->child("self")->visible());

    int calls = 0;
    // Adds the frame number, so one call on frame 2 gives 2 and a repeated call would give 4.
    lib.setAction("reached", [&](Clip& c) { calls += c.currentFrame(); });
    ClipPtr f = Clip::create("f", &lib.get("Flow"), &lib);
    stage.root().addChild(f);
    for (int i = 0; i < 4; ++i) stage.frame();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f->currentFrame(), 2);
}

TEST_F(TimelineTest, DottedPathsFindNestedChildren) {
    ClipPtr s = Clip::create("s", &lib.get("Screens"), &lib);
    ClipPtr top = Clip::createEmpty("top");
    top->addChild(s);
    EXPECT_EQ(top->find("s.always"), s->child("always"));
    EXPECT_EQ(top->find("s.missing"), nullptr);
    EXPECT_EQ(top->find("s.always.deeper"), nullptr);
    // path() begins with the topmost clip's own name, while find() above starts with a child's
    // name.
    EXPECT_EQ(s->child("always")->path(), "top.s.always");
}

}  // namespace
