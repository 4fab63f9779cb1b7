#include <gtest/gtest.h>

#include "fixtures.h"
#include "runtime/event_loop.h"
#include "runtime/stage.h"

using namespace rt;

namespace {

const char* kScene = R"({
  "Button": { "frames": 2, "scripts": {"1": "stop"},
              "graphics": [ {"rect": [0, 0, 100, 40], "fill": "#336699"} ],
              "children": [ {"name": "label", "text": "Go", "mouseEnabled": false,
                             "style": {"width": 100, "height": 40}} ] },
  "Panel": { "graphics": [ {"rect": [0, 0, 400, 300], "fill": "#eeeeee"} ],
             "children": [ {"name": "ok", "clip": "Button", "x": 50, "y": 50} ] }
})";

struct PointerTest : ::testing::Test {
    Library lib = libraryOf(kScene);
    EventLoop loop;
    Stage stage{loop, 1280, 800};
    ClipPtr panel;
    Trace trace;
    void SetUp() override {
        panel = Clip::create("panel", &lib.get("Panel"), &lib);
        panel->setX(100);
        panel->setY(100);
        stage.root().addChild(panel);
    }
};

TEST_F(PointerTest, HitTestFindsTheButtonAndALabelCountsAsItsButton) {
    Clip* ok = panel->child("ok");
    EXPECT_EQ(stage.hitTest({160, 160}).get(), ok);           // on the label
    EXPECT_EQ(stage.hitTest({245, 185}).get(), ok);           // button edge
    EXPECT_EQ(stage.hitTest({120, 120}).get(), panel.get());  // panel background
    EXPECT_EQ(stage.hitTest({900, 700}), nullptr);            // nothing: the stage
    ok->setVisible(false);
    EXPECT_EQ(stage.hitTest({160, 160}).get(), panel.get());
    ok->setVisible(true);
    panel->mouseChildren = false;
    EXPECT_EQ(stage.hitTest({160, 160}).get(), panel.get());
}

TEST_F(PointerTest, PressAndReleaseOnOneObjectIsATapAndHoverSendsOverAndOut) {
    Clip* ok = panel->child("ok");
    ok->on(ev::Click, "tap", trace.handler("tap"));
    ok->on(ev::MouseOver, "over", trace.handler("over"));
    ok->on(ev::MouseOut, "out", trace.handler("out"));
    panel->on(ev::Click, "panelTap", trace.handler("panelTap"));
    stage.pointerMove({160, 160});
    stage.pointerDown({160, 160});
    stage.pointerUp({170, 165});
    stage.pointerDown({170, 165});
    stage.pointerUp({120, 120});  // released elsewhere: no tap
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"over", "tap", "panelTap", "out"}));
}

TEST_F(PointerTest, DragKeepsThePointerOffsetAndStaysInItsBounds) {
    ClipPtr knob = panel->childPtr("ok");
    stage.pointerMove({170, 160});  // 20 right of the knob's origin at 150
    stage.startDrag(knob, {10, 50, 200, 0});
    stage.pointerMove({200, 400});
    EXPECT_DOUBLE_EQ(knob->x(), 80);  // pointer 100 in the panel, minus the 20 offset
    EXPECT_DOUBLE_EQ(knob->y(), 50);  // height 0 holds y
    stage.pointerMove({1000, 160});
    EXPECT_DOUBLE_EQ(knob->x(), 210);
    stage.pointerMove({0, 160});
    EXPECT_DOUBLE_EQ(knob->x(), 10);
    stage.stopDrag();
    stage.pointerMove({200, 160});
    EXPECT_DOUBLE_EQ(knob->x(), 10);
}

TEST_F(PointerTest, StageSeesReleasesLeavesAndCrossings) {
    Clip& root = stage.root();
    root.on(ev::MouseUp, "up", trace.handler("up"));
    root.on(ev::MouseLeave, "leave", trace.handler("leave"));
    root.on(ev::MouseOver, "over", trace.handler("over"));
    root.on(ev::MouseOut, "out", trace.handler("out"));
    stage.pointerMove({160, 160});
    stage.pointerUp({900, 700});
    stage.pointerLeave();
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"over", "out", "up", "leave"}));
}

TEST(StageTest, WhyNotTappableNamesTheBlockingObject) {
    ClipPtr a = Clip::createEmpty("a"), b = Clip::createEmpty("b"), c = Clip::createEmpty("c");
    a->addChild(b);
    b->addChild(c);
    EXPECT_EQ(Stage::whyNotTappable(c.get()), "");
    b->setVisible(false);
    EXPECT_EQ(Stage::whyNotTappable(c.get()), "a.b is invisible");
    b->setVisible(true);
    a->mouseChildren = false;
    EXPECT_EQ(Stage::whyNotTappable(c.get()), "a passes no pointer input to its children");
    EXPECT_EQ(Stage::whyNotTappable(nullptr), "no such object");
}

}  // namespace

namespace {

// A control in button mode is drawn pressed while a finger is on it, whatever its
// handlers; leaving it or lifting the finger brings the normal look back.
TEST_F(PointerTest, AButtonLooksPressedOnlyWhileAFingerIsOnIt) {
    Clip* ok = panel->child("ok");
    ok->buttonMode = true;
    const Matrix normal = ok->drawnMatrix();
    ASSERT_TRUE(ok->listenerNames(ev::Click).empty());  // no handler makes the look

    stage.pointerDown({160, 160});
    EXPECT_TRUE(ok->pressedLook());
    EXPECT_EQ(stage.pressedControl().get(), ok);
    const Matrix pressed = ok->drawnMatrix();
    EXPECT_LT(pressed.a, normal.a);  // drawn smaller
    EXPECT_EQ(stage.hitTest({245, 185}).get(), ok) << "the pressed look leaves the hit area alone";

    stage.pointerMove({120, 120});  // slid off onto the panel
    EXPECT_FALSE(ok->pressedLook());
    stage.pointerMove({170, 165});  // and back
    EXPECT_TRUE(ok->pressedLook());
    stage.pointerUp({170, 165});
    EXPECT_FALSE(ok->pressedLook());
    EXPECT_EQ(stage.pressedControl(), nullptr);

    stage.pointerDown({170, 165});
    stage.pointerLeave();  // the finger left the screen's edge
    EXPECT_FALSE(ok->pressedLook());
    stage.pointerMove({900, 700});
    stage.pointerUp({900, 700});
    EXPECT_FALSE(ok->pressedLook());
}

TEST_F(PointerTest, TheControlInsideAButtonModeBlockIsTheOnePressedAndPlainClipsNever) {
    Clip* ok = panel->child("ok");
    // The panel is the button-mode block; the tappable button inside it is the control.
    panel->buttonMode = true;
    ok->on(ev::Click, "tap", [](Event&) {});
    stage.pointerDown({160, 160});
    EXPECT_TRUE(ok->pressedLook());
    EXPECT_FALSE(panel->pressedLook());
    stage.pointerUp({160, 160});
    // The panel's own background is the block itself.
    stage.pointerDown({120, 120});
    EXPECT_TRUE(panel->pressedLook());
    stage.pointerUp({120, 120});
    // A clip neither in button mode nor taking taps is never drawn pressed.
    panel->buttonMode = false;
    ok->off(ev::Click, "tap");
    stage.pointerDown({160, 160});
    EXPECT_FALSE(ok->pressedLook());
    EXPECT_FALSE(panel->pressedLook());
    EXPECT_EQ(stage.pressedControl(), nullptr);
    stage.pointerUp({160, 160});
}

}  // namespace
