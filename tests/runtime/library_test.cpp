/*
 * Feeds small JSON texts, and the game's own screen files, to the library and checks what comes
 * out of them. The first tests look at values read from content, at the messages of rejected
 * content, and at the two checks that run after loading: checkComplete for names that lead
 * nowhere, checkStructure for clips and frame scripts that go round in a loop. The later tests
 * read one file twice, whole and in steps, into separate libraries, and compare the definitions or
 * the error message. The whole read is the reference there, so those tests ask for agreement and
 * not for a fixed result.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "../test_folders.h"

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
    // The rectangle grows from width 0 at frame 1 to width 100 at frame 11. Frame 6 is (6 - 1) /
    // (11 - 1) = 0.5 of the way, which gives 50.
    EXPECT_DOUBLE_EQ(m.graphics[0].shapeAt(6).box.w, 50);
    // The last two of the eight hex digits are the alpha, kept as a byte and not as a fraction.
    EXPECT_EQ(m.graphics[0].fill->a, 0x80);
    ClipPtr c = Clip::create("m", &m, &lib);
    ASSERT_TRUE(c->child("value")->textStyle());
    EXPECT_EQ(*c->child("value")->text(), "5");
    // The child's own size of 40 wins over the 30 of its base style, while the font, which the
    // child does not give, comes through from the base.
    EXPECT_EQ(c->child("value")->textStyle()->size, 40);
    EXPECT_EQ(c->child("value")->textStyle()->font, "display");
}

TEST(LibraryTest, BadContentGivesAMessageNamingThePlace) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each text is wrong in one way, and only a fragment of the message is compared, so the
    // wording around it can change freely. The fragment has to keep the place or the offending
    // name, since that is what leads an artist to the mistake.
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
            // Reached only if the text was accepted. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(LibraryTest, CompletenessCheckFindsMissingClipsAndActions) {
    // Loading has to succeed here although "Missing" is defined nowhere: a throw from libraryOf
    // would fail the test, as it stands outside the EXPECT_THROW. Unresolved names are left for
    // checkComplete.
    Library lib = libraryOf(R"({"A": {"children": [{"name": "b", "clip": "Missing"}]}})");
    EXPECT_THROW(lib.checkComplete(), ContentError);
    Library lib2 = libraryOf(R"({"A": {"scripts": {"1": "call nobody"}}})");
    EXPECT_THROW(lib2.checkComplete(), ContentError);
    // Registering the action after the content was loaded is enough, and a library that failed the
    // check can be checked again.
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
    // The expected chain starts at the clip that repeats, not at the one the search came from. In
    // the last case Top leads to Loop, yet the chain is "Loop > Loop" without Top.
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
        // A in the first file may name B from the second, so loading must not reject it, and the
        // check has to wait until both files are in.
        lib.loadText(c.first, "title.json");
        lib.loadText(c.second, "game.json");
        try {
            lib.checkStructure();
            ADD_FAILURE() << c.what;
        } catch (const ContentError& e) {
            // Joining the prefix to the chain pins where the chain begins; a chain with an extra
            // clip in front would not match.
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
    // The chain again begins at the first frame of the loop itself: entered from frame 1, the
    // fourth case still reports 2 > 3 > 2. In the third, frame 9 lies beyond the clip's 5 frames,
    // so that jump is passed over and the one to 4 counts. A frame that jumps to itself is
    // accepted, and so is a jump after a call, because the check cannot know where the action
    // leaves the clip.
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

namespace {

namespace fs = std::filesystem;

// Every definition of a file read whole (loadFile) and a few at a time (loadFileInSteps,
// bytesPerStep of text a step), by name; or the message the first throws.
struct Loaded {
    std::map<std::string, ClipDef> defs;
    std::string error;
    // Counted by inSteps alone, and only for calls that returned: a step that throws is not added.
    int steps = 0;
};

Loaded whole(const std::string& path, const std::vector<std::string>& names) {
    Loaded out;
    Library lib;
    try {
        lib.loadFile(path);
    } catch (const ContentError& e) {
        out.error = e.what();
    }
    // A name may be listed twice or not be defined at all. The map ignores the repeat, and a null
    // from find leaves the name out. Definitions are copied because the library ends with this
    // function.
    for (const std::string& n : names)
        if (const ClipDef* d = lib.find(n)) out.defs.emplace(n, *d);
    return out;
}

Loaded inSteps(const std::string& path, const std::vector<std::string>& names, std::size_t bytesPerStep) {
    Loaded out;
    Library lib;
    try {
        // Kept inside the try so that an error from opening the file and one from a later step are
        // recorded in the same way.
        const std::function<bool()> step = lib.loadFileInSteps(path, bytesPerStep);
        for (bool done = false; !done; ++out.steps) done = step();
    } catch (const ContentError& e) {
        out.error = e.what();
    }
    if (!out.error.empty()) out.defs.clear();  // what a failed whole read would leave is not compared
    for (const std::string& n : names)
        if (const ClipDef* d = lib.find(n); d && out.error.empty()) out.defs.emplace(n, *d);
    return out;
}

void expectSame(const Loaded& a, const Loaded& b, const std::string& what) {
    EXPECT_EQ(a.error, b.error) << what;
    if (!a.error.empty()) return;
    // Equal sizes, together with each name of a being found in b, mean that both hold the same
    // names. A failed ASSERT leaves only this helper; the calling test goes on to its next
    // comparison.
    ASSERT_EQ(a.defs.size(), b.defs.size()) << what;
    for (const auto& [name, def] : a.defs) {
        ASSERT_TRUE(b.defs.count(name)) << what << ": " << name;
        EXPECT_TRUE(def == b.defs.at(name)) << what << ": " << name << " differs";
    }
}

// The names a file may define: its top-level keys, found by a reader of its own.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    try {
        // The last two arguments make the parser throw on bad text and skip comments. Text it
        // rejects adds no keys, which leaves just the fixed names below.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, true, true);
        if (j.is_object())
            for (const auto& [k, v] : j.items()) keys.push_back(k);
    } catch (const nlohmann::json::exception&) {
    }
    // Asked for whether or not the file has them, so a definition that only one of the two readers
    // produces under these names shows up as a difference.
    for (const char* extra : {"A", "B", "AB", "C"}) keys.push_back(extra);
    return keys;
}

TEST(LibraryInStepsTest, TheGamesArtReadsTheSameInStepsAsWhole) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(TOBRENNA_TEST_CONTENT_DIR) / "screens")) {
        if (e.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<std::string> names = keysOf(text);
        const Loaded reference = whole(e.path().string(), names);
        // Without this, a file that both readers reject with the same message would count as a
        // match.
        ASSERT_EQ(reference.error, "") << e.path();
        ASSERT_FALSE(reference.defs.empty()) << e.path();
        for (std::size_t bytes : {std::size_t(1), std::size_t(4096), std::size_t(1) << 30}) {
            const Loaded steps = inSteps(e.path().string(), names, bytes);
            expectSame(reference, steps, e.path().string() + " at " + std::to_string(bytes) + " bytes a step");
            // A step reads at least one definition and then stops once past its bytes.
            if (bytes == 1) {
                // The bound is one-sided: extra steps are fine, but fewer steps than definitions
                // would mean that some step read more than one.
                EXPECT_GE(steps.steps, int(reference.defs.size())) << e.path();
            }
        }
    }
    // Guards against a wrong or empty folder, where the loop would compare nothing and pass.
    EXPECT_GE(files, 5);
}

TEST(LibraryInStepsTest, OddAndBrokenFilesReadAndFailAsWhole) {
    const char* cases[] = {
        // Plain, with styles and a note.
        R"({"@comment": "x", "@styles": {"s": {"size": 30}}, "B": {"children": [{"name": "t", "text": "1", "style": "s"}]}, "A": {"frames": 2}})",
        // A key twice: the last counts; keys in any order, escaped, and text with braces, commas and quotes.
        R"({"B": {"frames": 3}, "A": {"frames": 2}, "B": {"frames": 4}})",
        R"({"A\u0042": {"frames": 2}, "C": {"children": [{"name": "t", "text": "a}, \"b\" {[", "style": {"size": 9}}]}})",
        // Comments, a list, empty, a value, spaces around everything.
        "{\n  // a note\n  \"A\": {\"frames\": 2}\n}",
        "{ /* a note */ \"A\": {\"frames\": 2} }",
        "  {  \"A\" :  { \"frames\" : 2 }  ,  \"B\":{}  }  \n",
        "{}",
        "[]",
        "5",
        "",
        // Broken: in a later definition, at the end, after the end, a key without a value, styles of the wrong kind.
        R"({"A": {"frames": 2}, "B": {"frames": })",
        R"({"@comment": tru, "A": {"frames": 2}})",
        R"({"A": {"frames": x}, "A": {"frames": 2}})",
        R"({"A": {"frames": 2}, "B": {"frames": 2})",
        R"({"A": {"frames": 2}} x)",
        R"({"A": {"frames": 2}}})",
        R"({"A": {"frames": 2}, "B"})",
        R"({"A": {"frames": 2},})",
        R"({"@styles": [1, 2], "A": {"frames": 2}})",
        R"({"@styles": {"s": 5}, "A": {"frames": 2}})",
        R"({"A": {"frames": "two"}})",
        R"({"A": {"wobble": 1}, "B": {"frames": 2}})",
        R"({"A": {"frames": 2}, "B": {"graphics": [{"rect": [0, 0, 1]}]}})",
        R"({"A": "not a definition"})",
        R"({"A": {"frames": 2}, "B": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
        "{\"A\": {\"frames\": 2}, \"B\": {\"children\": [{\"name\": \"unterminated}]}}",
    };
    const fs::path dir = testfolders::fresh("tobrenna-library-steps");
    fs::create_directories(dir);
    int n = 0;
    for (const char* text : cases) {
        const fs::path file = dir / ("case" + std::to_string(n++) + ".json");
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // either reader opens the file.
        std::ofstream(file) << text;
        const std::vector<std::string> names = keysOf(text);
        // Both readers get the same path, so messages that name the file can be compared word for
        // word.
        const Loaded reference = whole(file.string(), names);
        for (std::size_t bytes : {std::size_t(1), std::size_t(1) << 30})
            expectSame(reference, inSteps(file.string(), names, bytes), std::string(text));
    }
    // A file that is not there says so at once, as loadFile does.
    Library lib;
    // The returned step is never called, so the exception must come from loadFileInSteps itself.
    EXPECT_THROW(lib.loadFileInSteps((dir / "absent.json").string(), 1), ContentError);
}

}  // namespace
