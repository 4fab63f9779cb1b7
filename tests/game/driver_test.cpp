// The scripted driver: its output lines and its handling of bad lines.
#include <nlohmann/json.hpp>
#include <sstream>

#include "driver/script_driver.h"
#include "game_fixture.h"

using gamefix::freshDir;

namespace {

std::vector<nlohmann::json> run(const std::string& script, const std::string& dir) {
    tob::HeadlessOptions o;
    o.dataDir = dir;
    tob::HeadlessWorld world(o);
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    world.launch();
    std::istringstream in(script);
    driver.run(in);
    std::vector<nlohmann::json> lines;
    std::istringstream read(out.str());
    std::string l;
    while (std::getline(read, l)) lines.push_back(nlohmann::json::parse(l));
    return lines;
}

std::vector<nlohmann::json> ofType(const std::vector<nlohmann::json>& lines, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (auto& l : lines)
        if (l["type"] == type) out.push_back(l);
    return out;
}

TEST(Driver, BadLinesGiveAnErrorAndTheScriptGoesOn) {
    const auto lines =
        run("# a comment\n\nfly away\nadvance\nadvance -5\nadvance soon\ntap\ntap Titlescreen.play_btn extra\n"
            "tap-at 1 two\nkey sideways\nget noSuchField\nclip\nad maybe\nsignin perhaps\nscreenshot x.png\n"
            "tap GAME.variante\nadvance 700\ntap Titlescreen.play_btn\nget backNumber\n",
            freshDir("a"));
    const auto errors = ofType(lines, "error");
    EXPECT_EQ(errors.size(), 14u);
    EXPECT_EQ(errors[0]["message"], "unknown command \"fly\"");
    EXPECT_EQ(errors.back()["message"], "tap GAME.variante: no object GAME on the root");
    const auto values = ofType(lines, "value");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["value"], 0);
    EXPECT_EQ(values[0]["t"], 700);
}

TEST(Driver, TapsOnHiddenObjectsGoNowhereAndSayWhy) {
    const auto lines =
        run("advance 700\ntap Titlescreen.play_btn\ntap PRELOADER.closeAd\nclip PRELOADER.closeAd\n", freshDir("a"));
    const auto errors = ofType(lines, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["message"], "tap PRELOADER.closeAd: PRELOADER.closeAd is invisible");
    const auto clip = ofType(lines, "clip").at(0);
    EXPECT_EQ(clip["exists"], true);
    EXPECT_EQ(clip["visible"], false);
    EXPECT_EQ(clip["text"], nullptr);
    EXPECT_TRUE(clip["x"].is_number());
    EXPECT_EQ(clip["frame"], 1);
}

TEST(Driver, PrintsWhatHappensAndStopsWhenTheAppEnds) {
    const auto lines = run("advance 700\ndeactivate\nadvance 2000\nget backNumber\n", freshDir("a"));
    EXPECT_EQ(ofType(lines, "idle").back()["mode"], "normal");
    ASSERT_EQ(ofType(lines, "exit").size(), 1u);
    EXPECT_EQ(ofType(lines, "exit")[0]["t"], 2200);
    EXPECT_TRUE(ofType(lines, "value").empty());  // nothing runs after the end
    EXPECT_EQ(lines.back()["type"], "exit");
    const auto stores = ofType(lines, "store-commit");
    EXPECT_EQ(stores.size(), 6u);
    EXPECT_EQ(ofType(lines, "sound").at(0)["from"], 0);
}

TEST(Driver, StorePrintsWhatIsOnDisk) {
    const auto lines = run("advance 700\nstore\n", freshDir("a"));
    const auto store = ofType(lines, "store").at(0)["values"];
    EXPECT_EQ(store["storedLevel"], 0);
    EXPECT_EQ(store["storedmyArray"].size(), 200u);
    EXPECT_EQ(store.size(), 6u);
}

}  // namespace
