#include <gtest/gtest.h>

#include "fixtures.h"

using namespace rt;

namespace {

TEST(LibraryTest, ReadsStylesGraphicsInterpolationAndComments) {
    Library lib = libraryOf(R"({
      // artists may leave notes
      "@styles": { "score": {"font": "display", "size": 30, "color": "#ffffff", "align": "center"} },
      "Meter": { "frames": 11,
                 "graphics": [ {"rect": [0, 0, 0, 20], "to": {"rect": [0, 0, 100, 20]}, "frames": [1, 11], "fill": "#00ff0080"} ],
                 "children": [ {"name": "value", "text": "5", "style": {"base": "score", "size": 40}} ] }
    })");
    const ClipDef& m = lib.get("Meter");
    EXPECT_DOUBLE_EQ(m.graphics[0].shapeAt(6).box.w, 50);
    EXPECT_EQ(m.graphics[0].fill->a, 0x80);
    ClipPtr c = Clip::create("m", &m, &lib);
    ASSERT_TRUE(c->child("value")->textStyle());
    EXPECT_EQ(*c->child("value")->text(), "5");
    EXPECT_EQ(c->child("value")->textStyle()->size, 40);
    EXPECT_EQ(c->child("value")->textStyle()->font, "display");
}

TEST(LibraryTest, BadContentGivesAMessageNamingThePlace) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"A": {"graphics": [{"rect": [0, 0, 1]}]}})", "A.graphics[0]"},
        {R"({"A": {"graphics": [{"rect": [0, 0, 1, 1], "fill": "red"}]}})", "colour \"red\""},
        {R"({"A": {"scripts": {"1": "jump 3"}}})", "unknown script command \"jump\""},
        {R"({"A": {"frames": 5, "scripts": {"3x": "stop"}}})", "A.scripts: frame \"3x\" is not a number"},
        {R"({"A": {"frames": 5, "scripts": {" 3": "stop"}}})", "A.scripts: frame \" 3\" is not a number"},
        {R"({"A": {"frames": 2, "labels": {"X": 5}}})", "label \"X\""},
        {R"({"A": {"children": [{"name": "b", "colour": 1}]}})", "unknown child key \"colour\""},
        {R"({"A": {"wobble": 1}})", "unknown key \"wobble\""},
        {R"({"A": )", "not valid JSON"},
        {R"({"A": {"children": [{"name": "t", "style": "nope"}]}})", "no text style named \"nope\""},
    };
    for (const auto& c : cases) {
        try {
            libraryOf(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(LibraryTest, CompletenessCheckFindsMissingClipsAndActions) {
    Library lib = libraryOf(R"({"A": {"children": [{"name": "b", "clip": "Missing"}]}})");
    EXPECT_THROW(lib.checkComplete(), ContentError);
    Library lib2 = libraryOf(R"({"A": {"scripts": {"1": "call nobody"}}})");
    EXPECT_THROW(lib2.checkComplete(), ContentError);
    lib2.setAction("nobody", [](Clip&) {});
    EXPECT_NO_THROW(lib2.checkComplete());
}

TEST(LibraryTest, AClipThatContainsItselfIsFoundBeforeAnyClipIsMade) {
    struct Case {
        const char* what;
        const char* first;   // read as title.json
        const char* second;  // read as game.json
        const char* chain;
    };
    const Case cases[] = {
        {"directly", R"({"A": {"children": [{"name": "a", "clip": "A"}]}})", "{}", "A > A"},
        {"through another file", R"({"A": {"children": [{"name": "b", "clip": "B"}]}})",
         R"({"B": {"children": [{"name": "c", "clip": "C"}]}, "C": {"children": [{"name": "a", "clip": "A"}]}})",
         "A > B > C > A"},
        {"below a clip outside the loop", R"({"Top": {"children": [{"name": "l", "clip": "Loop"}]}})",
         R"({"Loop": {"children": [{"name": "x", "clip": "Leaf"}, {"name": "l", "clip": "Loop"}]}, "Leaf": {}})",
         "Loop > Loop"},
    };
    for (const Case& c : cases) {
        Library lib;
        lib.loadText(c.first, "title.json");
        lib.loadText(c.second, "game.json");
        try {
            lib.checkStructure();
            ADD_FAILURE() << c.what;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("contains itself: ") + c.chain), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(".json"), std::string::npos) << e.what();
        }
    }
    Library fine;
    fine.loadText(R"({"A": {"children": [{"name": "b", "clip": "B"}, {"name": "b2", "clip": "B"}]}, "B": {}})",
                  "t.json");
    EXPECT_NO_THROW(fine.checkStructure());  // one clip used twice is no loop
}

TEST(LibraryTest, FrameScriptsThatSendAClipRoundInALoopAreFoundBeforeAnyClipIsMade) {
    struct Case {
        const char* what;
        const char* scripts;  // of a clip of 5 frames, labelled "start" at 1 and "end" at 5
        const char* loop;     // empty: no loop
    };
    const Case cases[] = {
        {"two frames", R"({"2": "gotoAndStop 3", "3": "gotoAndPlay 2"})", "frame 2 > 3 > 2"},
        {"by label, after other commands", R"({"1": "show .; gotoAndStop end", "5": "hide .; gotoAndPlay start"})",
         "frame 1 > 5 > 1"},
        {"past a frame that does not exist", R"({"2": "gotoAndStop 9; gotoAndStop 4", "4": "gotoAndStop 2"})",
         "frame 2 > 4 > 2"},
        {"entered from outside the loop", R"({"1": "gotoAndStop 2", "2": "gotoAndStop 3", "3": "gotoAndStop 2"})",
         "frame 2 > 3 > 2"},
        {"a chain that ends", R"({"1": "gotoAndStop 2", "2": "gotoAndStop 3", "3": "stop"})", ""},
        {"a frame that sends the clip to itself", R"({"3": "gotoAndPlay 3"})", ""},
        {"a game action first, which may move the clip", R"({"2": "call moveOn; gotoAndStop 3", "3": "gotoAndStop 2"})",
         ""},
    };
    for (const Case& c : cases) {
        Library lib;
        lib.loadText(
            std::string(R"({"A": {"frames": 5, "labels": {"start": 1, "end": 5}, "scripts": )") + c.scripts + "}}",
            "splash.json");
        if (!*c.loop) {
            EXPECT_NO_THROW(lib.checkStructure()) << c.what;
            continue;
        }
        try {
            lib.checkStructure();
            ADD_FAILURE() << c.what;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("splash.json: the frame scripts of A send it round in a loop: " +
                                                 std::string(c.loop)),
                      std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

}  // namespace
