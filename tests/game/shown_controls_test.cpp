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
