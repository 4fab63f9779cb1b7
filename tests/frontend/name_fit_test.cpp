// Every animal name and fact fits each field that shows it: no word cut in two by the
// wrapping, no line beyond the field's box.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/library.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = TOBRENNA_TEST_CONTENT_DIR;

// Chooses the texts a field is measured with: the correct name, the correct and the three wrong
// names, the correct name behind a number, or the fact.
enum class Shows { Name, AnyName, NumberedName, Fact };

struct NameField {
    const char* def;    // the clip definition holding the field
    const char* child;  // the text field, or null where the definition is the field
    Shows shows;
};

// The fields the game writes a name or a fact into.
constexpr NameField kFields[] = {
    {"AnswerRight", "varianta4", Shows::Name},
    {"AnswerWrong1", "varianta1", Shows::AnyName},
    {"AnswerWrong2", "varianta2", Shows::AnyName},
    {"AnswerWrong3", "varianta3", Shows::AnyName},
    {"ResultPanel", "ANIMALname_greatJob", Shows::Name},
    {"AlbumCell", "name", Shows::Name},
    {"CreditsRow", "what", Shows::NumberedName},  // "001  Cat"
    {"FactBox", nullptr, Shows::Fact},
    {"FactPanel", "hinturi_GreatJob", Shows::Fact},
};

// Splits at white space; runs of it give no empty words, and a blank text gives an empty list.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// SDL_ttf is started before each test and shut down after it, so a font must be opened and closed
// within the test body.
class NameFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(kContent / "screens"))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // A directory is listed in no fixed order; sorting makes the definitions load in the same
        // order on each machine.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) library.loadFile(f.string());
        std::ifstream in(kContent / "catalogue.json");
        catalogue = nlohmann::json::parse(in);
    }
    void TearDown() override { TTF_Quit(); }

    int width(TTF_Font* f, const std::string& s) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, s.c_str(), &w, &h);
        return w;
    }
    // The lines the field's wrapping makes of the text, a word never split while it fits.
    int lines(TTF_Font* f, const std::string& s, int wrapPx) const {
        int n = 0;
        std::string line;
        for (const std::string& w : words(s)) {
            const std::string longer = line.empty() ? w : line + " " + w;
            if (!line.empty() && width(f, longer) > wrapPx) {
                ++n;
                line = w;
            } else {
                line = longer;
            }
        }
        return n + (line.empty() ? 0 : 1);
    }

    rt::Library library;
    nlohmann::json catalogue;
};

// For each field, finds its text style, opens the font the style asks for, gathers the texts the
// field can show and measures them against the box. A failed ASSERT ends the whole test, so later
// fields go unmeasured; a failed EXPECT lets the rest be reported.
TEST_F(NameFit, EveryNameFitsEveryFieldThatShowsIt) {
    for (const NameField& field : kFields) {
        SCOPED_TRACE(std::string(field.def) + (field.child ? std::string(".") + field.child : ""));
        const rt::ClipDef& def = library.get(field.def);
        // The definition's own style counts when no child is named; otherwise the child's replaces
        // it, even if that is empty, which the ASSERT below then catches.
        std::optional<rt::TextStyle> style = def.textStyle;
        if (field.child) {
            const auto child = std::find_if(def.children.begin(), def.children.end(),
                                            [&](const rt::ChildSpec& c) { return c.name == field.child; });
            ASSERT_NE(child, def.children.end());
            style = child->textStyle;
        }
        ASSERT_TRUE(style);
        const rt::TextStyle& st = *style;
        // Drawn on a stage of its own size, a unit is a pixel.
        const fs::path file = kContent / (st.font == "display" ? "fonts/display.ttf"
                                          : st.bold            ? "fonts/body-bold.ttf"
                                                               : "fonts/body.ttf");
        TTF_Font* f = TTF_OpenFont(file.c_str(), int(st.size));
        ASSERT_NE(f, nullptr) << TTF_GetError();
        // Rounded down, so a box of 120.7 is measured as 120 and a text is never passed for a
        // fraction of a pixel.
        const int boxW = int(st.width);
        // Only whole lines count: a height of 50 with a line skip of 24 gives 2. A box lower than
        // one line is still allowed one.
        const int fitLines = std::max(1, int(st.height / TTF_FontLineSkip(f)));

        std::vector<std::string> texts;
        std::vector<nlohmann::json> records(catalogue["questions"].begin(), catalogue["questions"].end());
        // The tutorial's record is measured like the questions, so it must have the same keys.
        records.push_back(catalogue["tutorial"]);
        for (const auto& q : records) {
            if (field.shows == Shows::Fact) {
                texts.push_back(q["fact"]);
                continue;
            }
            // Each name is measured behind the same three-digit number, whatever its own place in
            // the list.
            texts.push_back(field.shows == Shows::NumberedName ? "200  " + q["correctName"].get<std::string>()
                                                               : q["correctName"].get<std::string>());
            if (field.shows == Shows::AnyName)
                for (const char* k : {"wrongName1", "wrongName2", "wrongName3"}) texts.push_back(q[k]);
        }
        for (const std::string& name : texts) {
            // Checked for fields without wrapping too. The line count alone would miss a word that
            // is too wide, since it counts that word as a single line.
            for (const std::string& w : words(name))
                EXPECT_LE(width(f, w), boxW) << "\"" << w << "\" of \"" << name << "\" is cut in two";
            if (st.wrap)
                EXPECT_LE(lines(f, name, boxW), fitLines) << "\"" << name << "\" runs out of its box";
            else
                EXPECT_LE(width(f, name), boxW) << "\"" << name << "\" runs past its box";
        }
        // The checks since the font was opened are EXPECTs, which do not return early, so a failed
        // one still reaches this close.
        TTF_CloseFont(f);
    }
}

}  // namespace
