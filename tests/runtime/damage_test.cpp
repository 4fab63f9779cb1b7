// What the display tree says of its changes, and what the damage tracker makes of it:
// a change marks the clip and the containers above it, nothing beside it; the tracker
// reports where a change shows, passes over what did not change, and tells a clip
// kept out of the tree over a look from one taken out and put back between two.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "runtime/damage.h"

namespace {

using rt::Clip;
using rt::ClipPtr;

const char* kShapes = R"({
  "Box": {"graphics": [{"rect": [0, 0, 10, 10], "fill": "#c08040"}]},
  "Group": {"children": [{"name": "a", "clip": "Box", "x": 0, "y": 0},
                         {"name": "b", "clip": "Box", "x": 50, "y": 0}]},
  "Top": {"children": [{"name": "left", "clip": "Group", "x": 0, "y": 0},
                       {"name": "right", "clip": "Group", "x": 0, "y": 100}]}
})";

struct Tree {
    rt::Library lib = libraryOf(kShapes);
    ClipPtr top = Clip::create("top", &lib.get("Top"), &lib);
    Clip& at(const char* path) { return *top->find(path); }
};

TEST(ChangeMarks, ReachTheClipAndItsContainersOnly) {
    Tree t;
    const std::uint64_t before = Clip::changeCount();
    const std::uint64_t sibling = t.at("left.b").lookStamp(), otherSide = t.at("right").lookStamp();
    t.at("left.a").setX(5);
    const std::uint64_t now = Clip::changeCount();
    EXPECT_GT(now, before);
    for (const char* marked : {"left.a", "left"}) EXPECT_EQ(t.at(marked).lookStamp(), now) << marked;
    EXPECT_EQ(t.top->lookStamp(), now);
    EXPECT_EQ(t.at("left.b").lookStamp(), sibling);
    EXPECT_EQ(t.at("right").lookStamp(), otherSide);
    t.at("left.a").setX(5);
    t.at("right.b").setText(std::nullopt);
    EXPECT_EQ(Clip::changeCount(), now) << "a property set to what it was marks nothing";
    const std::uint64_t tree = t.top->treeStamp();
    t.at("right.b").setAlpha(0.5);
    EXPECT_EQ(t.top->treeStamp(), tree) << "a look changed, not the tree";
    t.at("right").removeChild(&t.at("right.b"));
    EXPECT_GT(t.top->treeStamp(), tree);
}

struct Looks {
    Tree t;
    rt::DamageTracker tracker;
    const std::vector<rt::Rect>& look() { return tracker.collect(*t.top, rt::Matrix{}); }
};

// The rectangles reported, as "x,y wxh" each, for readable comparisons.
std::string shown(const std::vector<rt::Rect>& rects) {
    std::string out;
    for (const rt::Rect& r : rects)
        out += (out.empty() ? "" : " ") + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
               std::to_string(int(r.w)) + "x" + std::to_string(int(r.h));
    return out;
}

TEST(DamageTracker, ReportsWhereAChangeShowsAndNothingElse) {
    Looks l;
    EXPECT_FALSE(l.look().empty()) << "the first look reports everything";
    EXPECT_EQ(shown(l.look()), "");
    l.t.at("right.b").setY(20);
    EXPECT_EQ(shown(l.look()), "50,100 10x10 50,120 10x10");
    EXPECT_EQ(l.tracker.sources().front(), &l.t.at("right.b"));
    EXPECT_EQ(shown(l.look()), "");
    // What did not change keeps what it covered, passed over or not.
    EXPECT_EQ(shown({l.tracker.drawnArea(l.t.at("left"))}), "0,0 60x10");
    EXPECT_EQ(shown({l.tracker.drawnArea(l.t.at("left.b"))}), "50,0 10x10");
    EXPECT_EQ(shown({l.tracker.drawnArea(l.t.at("right"))}), "0,100 60x30");
}

TEST(DamageTracker, ToldAClipOutOverALookFromOneTakenOutAndPutBack) {
    struct Case {
        const char* what;
        bool lookWhileOut;
        const char* expected;
    };
    const Case cases[] = {
        // Put back on top where it was before anything looked: nothing to draw.
        {"taken out and put back between two looks", false, ""},
        // Out over a look: where it was is drawn then; back, its container's drawing
        // order changed and it is new again.
        {"kept out over a look", true, "0,0 10x10 50,0 10x10"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Looks l;
        l.look();
        ClipPtr b = l.t.at("left").childPtr("b");
        l.t.at("left").removeChild(b.get());
        if (k.lookWhileOut) {
            EXPECT_EQ(shown(l.look()), "0,0 60x10");
        }
        l.t.at("left").addChild(b);
        EXPECT_EQ(shown(l.look()), k.expected);
        EXPECT_EQ(shown({l.tracker.drawnArea(*b)}), "50,0 10x10");
        EXPECT_EQ(shown(l.look()), "");
    }
}

TEST(DamageTracker, ForgetsWhatAClipOutOfTheTreeCovered) {
    Looks l;
    l.look();
    ClipPtr right = l.t.top->childPtr("right");
    l.t.top->removeChild(right.get());
    l.look();
    EXPECT_EQ(shown({l.tracker.drawnArea(*right)}), "0,0 0x0");
    EXPECT_EQ(shown({l.tracker.drawnArea(*right->child("a"))}), "0,0 0x0");
}

}  // namespace
