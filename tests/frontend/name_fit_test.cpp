// Every animal name fits each field that shows it: no word cut in two by the wrapping,
// no line beyond the field's box.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/library.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = TOBRENNA_TEST_CONTENT_DIR;

struct NameField {
    const char* def;    // the clip definition holding the field
    const char* child;  // the text field
    bool wrongNames;    // shows the wrong names of the answers too
    bool numbered;      // the credits write "001  Name"
};

// The fields the game writes a name into.
constexpr NameField kFields[] = {
    {"AnswerRight", "varianta4", false, false},
    {"AnswerWrong1", "varianta1", true, false},
    {"AnswerWrong2", "varianta2", true, false},
    {"AnswerWrong3", "varianta3", true, false},
    {"ResultPanel", "ANIMALname_greatJob", false, false},
    {"AlbumCell", "name", false, false},
    {"CreditsRow", "what", false, true},
};

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class NameFit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(kContent / "screens"))
            if (e.path().extension() == ".json") files.push_back(e.path());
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

TEST_F(NameFit, EveryNameFitsEveryFieldThatShowsIt) {
    for (const NameField& field : kFields) {
        SCOPED_TRACE(std::string(field.def) + "." + field.child);
        const rt::ClipDef& def = library.get(field.def);
        const auto child = std::find_if(def.children.begin(), def.children.end(),
                                        [&](const rt::ChildSpec& c) { return c.name == field.child; });
        ASSERT_NE(child, def.children.end());
        ASSERT_TRUE(child->textStyle);
        const rt::TextStyle& st = *child->textStyle;
        // Drawn on a stage of its own size, a unit is a pixel.
        const fs::path file = kContent / (st.font == "display" ? "fonts/display.ttf"
                                          : st.bold            ? "fonts/body-bold.ttf"
                                                               : "fonts/body.ttf");
        TTF_Font* f = TTF_OpenFont(file.c_str(), int(st.size));
        ASSERT_NE(f, nullptr) << TTF_GetError();
        const int boxW = int(st.width);
        const int fitLines = std::max(1, int(st.height / TTF_FontLineSkip(f)));

        std::vector<std::string> names;
        for (const auto& q : catalogue["questions"]) {
            names.push_back(q["correctName"]);
            if (field.wrongNames)
                for (const char* k : {"wrongName1", "wrongName2", "wrongName3"}) names.push_back(q[k]);
        }
        for (std::string name : names) {
            if (field.numbered) name = "200  " + name;
            for (const std::string& w : words(name))
                EXPECT_LE(width(f, w), boxW) << "\"" << w << "\" of \"" << name << "\" is cut in two";
            if (st.wrap)
                EXPECT_LE(lines(f, name, boxW), fitLines) << "\"" << name << "\" runs out of its box";
            else
                EXPECT_LE(width(f, name), boxW) << "\"" << name << "\" runs past its box";
        }
        TTF_CloseFont(f);
    }
}

}  // namespace
