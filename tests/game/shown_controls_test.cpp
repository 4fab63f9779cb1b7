// Controls that show what they do, read through the driver as a player meets them.
#include <filesystem>
#include <fstream>

#include "driver_session.h"

using gamefix::freshDir;
using gamefix::Session;

namespace {

// A tried wrong name stays marked on its button until the level ends; the right one is
// marked when found; the next level starts unmarked.
TEST(AnswerMarks, TriedNamesAreMarkedOnTheirButtonsUntilTheNextLevel) {
    Session s(freshDir("a"));
    s.toLevel1();
    const char* tried[] = {"GAME.variante.varianta_gresita1.tried", "GAME.variante.varianta_gresita2.tried",
                           "GAME.variante.varianta_gresita3.tried"};
    for (const char* m : tried) EXPECT_FALSE(s.shown(m)) << m;
    s.play("tap GAME.variante.varianta_gresita1\ntap GAME.variante.varianta_gresita3\ntap GAME.variante.varianta_gresita1");
    EXPECT_TRUE(s.shown(tried[0]));
    EXPECT_FALSE(s.shown(tried[1]));
    EXPECT_TRUE(s.shown(tried[2]));
    EXPECT_FALSE(s.shown("GAME.variante.varianta_corecta.found"));
    // The marked buttons still answer as before: another tap resets the streak, costs nothing more.
    EXPECT_EQ(s.get("totalScore"), -100);
    // Hovering a marked button changes its frame, never the mark.
    s.play("over GAME.variante.varianta_gresita3\nout GAME.variante.varianta_gresita3");
    EXPECT_TRUE(s.shown(tried[2]));
    s.play("tap GAME.variante.varianta_corecta");
    EXPECT_TRUE(s.shown("GAME.variante.varianta_corecta.found"));
    s.play("advance 4200\ntap GAME.greatJob.next_photo");
    for (const char* m : tried) EXPECT_FALSE(s.shown(m)) << m;
    EXPECT_FALSE(s.shown("GAME.variante.varianta_corecta.found"));
    // A tap through a mark reaches its button.
    const auto b = s.play("bounds GAME.variante.varianta_gresita2").at(0);
    s.play("tap GAME.variante.varianta_gresita2\ntap-at " + std::to_string(int(b["x"].get<double>()) + 10) + " " +
           std::to_string(int(b["y"].get<double>() + b["height"].get<double>() / 2)));
    EXPECT_TRUE(s.shown(tried[1]));
    EXPECT_EQ(s.get("totalScore"), -50);
}

}  // namespace

namespace {

// The light bulb drawn in the fact box is the hint: a tap on it does what a tap on the
// tool bar's Hint does, in the same order, and prints the same lines.
TEST(FactBoxBulb, IsTheHintAndATapOnItDoesWhatTheToolbarsHintDoes) {
    std::vector<std::vector<nlohmann::json>> printed;
    for (const char* control : {"GAME.extra.hint_info", "GAME.hint_bulb"}) {
        Session s(freshDir(control));
        s.toLevel1();
        EXPECT_TRUE(s.shown(control));
        auto lines = s.play(std::string("tap ") + control + "\nadvance 500\ntap GAME.extra.hint_info");
        for (const char* path : {"GAME.text1", "GAME.hinturi", "GAME.extra.hint_info", "GAME.hint_bulb"})
            lines.push_back(s.clip(path));
        lines.push_back(s.play("get hint_apasat").at(0));
        lines.push_back(s.play("get totalScore").at(0));
        // Once the fact shows it covers the bulb, and the tool bar's Hint shows its used look.
        EXPECT_EQ(s.text("GAME.text1"), "-50");
        EXPECT_TRUE(s.shown("GAME.hinturi"));
        EXPECT_GE(s.clip("GAME.extra.hint_info")["frame"].get<int>(), 3);
        EXPECT_NE(s.play("tap GAME.hint_bulb", true).at(0)["message"].get<std::string>().find("is covered"),
                  std::string::npos);
        printed.push_back(lines);
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_FALSE(Session::ofType(printed[1], "sound").empty());
}

}  // namespace
