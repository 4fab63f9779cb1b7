/*
 * Builds a chain of three empty clips, root over panel over button, and sends clicks straight to
 * dispatchBubbling with no stage or hit test involved. Handlers note their calls in a shared
 * trace, and the tests compare its order: within one clip's list, up through the containers, and
 * when handlers change the lists or the tree during a dispatch.
 */
#include <gtest/gtest.h>

#include "fixtures.h"

using namespace rt;

namespace {

struct ListenerTest : ::testing::Test {
    ClipPtr root = Clip::createEmpty("root");
    ClipPtr panel = Clip::createEmpty("panel");
    ClipPtr button = Clip::createEmpty("button");
    Trace trace;
    void SetUp() override {
        root->addChild(panel);
        panel->addChild(button);
    }
    void tap(const ClipPtr& target) {
        Event e{ev::Click, target, nullptr, {}, true};
        dispatchBubbling(e);
    }
};

TEST_F(ListenerTest, AttachingAgainKeepsPlaceAndDetachedHandlerRejoinsAtEnd) {
    button->on(ev::Click, "a", trace.handler("a"));
    button->on(ev::Click, "b", trace.handler("b"));
    // The name identifies the handler, so the second function under "a" is dropped and the first
    // stays.
    button->on(ev::Click, "a", trace.handler("a-again"));  // no effect
    tap(button);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"a", "b"}));

    trace.calls.clear();
    button->off(ev::Click, "a");
    button->on(ev::Click, "a", trace.handler("a"));
    tap(button);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"b", "a"}));
}

TEST_F(ListenerTest, DispatchRunsTheListAsItStoodWhenItBegan) {
    // Both removals and the addition wait for the next tap: "second" still runs in this one, and
    // "late" does not.
    button->on(ev::Click, "first", [&](Event&) {
        trace.calls.push_back("first");
        button->off(ev::Click, "first");
        button->off(ev::Click, "second");
        button->on(ev::Click, "late", trace.handler("late"));
    });
    button->on(ev::Click, "second", trace.handler("second"));
    tap(button);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"first", "second"}));
    trace.calls.clear();
    tap(button);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"late"}));
}

TEST_F(ListenerTest, TapTravelsUpThroughEveryContainerWithTargetAndCurrentTarget) {
    std::vector<std::pair<std::string, std::string>> seen;
    // The target stays the button all the way up; only currentTarget moves.
    auto rec = [&](Event& e) { seen.push_back({e.target->name, e.currentTarget->name}); };
    button->on(ev::Click, "b", rec);
    panel->on(ev::Click, "p", rec);
    root->on(ev::Click, "r", rec);
    tap(button);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"button", "button"}, {"button", "panel"}, {"button", "root"}}));
}

TEST_F(ListenerTest, ClipsRemovedDuringATapStillFinishTheTap) {
    button->on(ev::Click, "leave", [&](Event&) {
        root->removeChild(panel.get());
        panel.reset();
    });
    button->on(ev::Click, "after", trace.handler("after"));
    // The fixture's own pointers to panel and button are both let go, so this copy keeps the
    // target alive for the tap.
    ClipPtr keepButton = button;
    button.reset();
    tap(keepButton);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"after"}));
}

}  // namespace
