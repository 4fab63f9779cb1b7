// The scripted driver: its output lines and its handling of bad lines.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "driver/script_driver.h"
#include "game_fixture.h"

using gamefix::freshDir;

namespace {

std::vector<nlohmann::json> run(const std::string& script, const std::string& dir, bool localServices = false) {
    tob::HeadlessOptions o;
    o.dataDir = dir;
    o.localServices = localServices;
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

// A finger lands on the dialog or panel on top, never on what lies under it: a tap by
// path on a covered control says so and changes nothing, as one on a hidden control does.
TEST(Driver, TapsOnCoveredObjectsGoNowhereAndSayWhy) {
    const std::string toGame =
        "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n"
        "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
        "tap GAME.TUTORIAL.tut3.close_tutorial3\n";
    struct Case {
        const char* name;
        std::string setUp;  // opens what covers the control
        const char* tapped;
        const char* coveredBy;  // the start of the covering object's path
        const char* check;      // a line whose answer shows the tap did nothing
        const char* field;
        nlohmann::json unchanged;
    };
    const Case cases[] = {
        {"the quit dialog over the game", toGame + "key back\n", "GAME.extra.help_info", "confirmQuit_mc",
         "clip GAME.info_help\n", "visible", false},
        {"the result panel over the stickers",
         toGame + "tap GAME.variante.varianta_corecta\nadvance 1100\ntap GAME.TUTORIAL.tut5.close_tutorial5\n",
         "GAME.stichere.sticker5", "GAME.greatJob", "get score_stickere\n", "value", 280},
        {"the sound settings over the help panel", toGame + "tap GAME.extra.help_info\ntap GAME.info_help.sound_btn\n",
         "GAME.info_help.back_help", "soundSettings_mc", "clip GAME.info_help\n", "visible", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = run(c.setUp + "tap " + c.tapped + "\n" + c.check, freshDir("a"));
        const auto errors = ofType(lines, "error");
        ASSERT_EQ(errors.size(), 1u);
        const std::string expected = std::string("tap ") + c.tapped + ": " + c.tapped + " is covered by " + c.coveredBy;
        EXPECT_EQ(errors[0]["message"].get<std::string>().rfind(expected, 0), 0u) << errors[0]["message"];
        const auto answers = ofType(lines, std::string(c.field) == "value" ? "value" : "clip");
        ASSERT_FALSE(answers.empty());
        EXPECT_EQ(answers.back()[c.field], c.unchanged);
    }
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

// The driver's raw output for a script, and the world it ran, for checks of the lines themselves.
std::string rawRun(const std::string& script, const std::string& dir, size_t* historyKept = nullptr) {
    tob::HeadlessOptions o;
    o.dataDir = dir;
    tob::HeadlessWorld world(o);
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    world.launch();
    std::istringstream in(script);
    driver.run(in);
    if (historyKept) *historyKept = world.recorder.all.size();
    return out.str();
}

TEST(Driver, BytesThatAreNotUtf8ArePrintedAsValidJson) {
    const std::string out = rawRun("\xff\ntap Title\xfe\xfd.play\nget \xc3\n", freshDir("a"));
    std::istringstream read(out);
    std::vector<std::string> errors;
    for (std::string l; std::getline(read, l);) {
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(l)) << l;
        if (j["type"] == "error") errors.push_back(j["message"]);
    }
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "unknown command \"\xEF\xBF\xBD\"");
    EXPECT_EQ(errors[1].rfind("tap Title\xEF\xBF\xBD", 0), 0u) << errors[1];
}

TEST(Driver, AScriptStartingWithAByteOrderMarkPlaysItsFirstLine) {
    const auto lines =
        run("\xEF\xBB\xBF"
            "advance 700\nget gamelevel\n",
            freshDir("a"));
    EXPECT_TRUE(ofType(lines, "error").empty());
    EXPECT_EQ(ofType(lines, "value").at(0)["t"], 700);
}

TEST(Driver, AnAdvanceBeyondADayIsRefusedAtOnce) {
    const auto lines = run("advance 1e300\nadvance 86400001\nadvance 1e8\nadvance 700\nget gamelevel\n", freshDir("a"));
    const auto errors = ofType(lines, "error");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0]["message"], "advance 1e300: at most 86400000 ms (a day) at a time");
    EXPECT_EQ(ofType(lines, "value").at(0)["t"], 700);  // the refused ones moved no time
}

TEST(Driver, OneStoppedChannelIsPrintedByNameAndNoHistoryIsKept) {
    size_t kept = 99;
    const std::string out = rawRun("advance 700\ntap Titlescreen.play_btn\nadvance 100\n", freshDir("a"), &kept);
    std::vector<std::string> stopped;
    std::istringstream read(out);
    for (std::string l; std::getline(read, l);) {
        const auto j = nlohmann::json::parse(l);
        if (j["type"] == "sound-stop") stopped.push_back(j["name"]);
    }
    // The play button stops the title sound; the music goes with the title screen.
    EXPECT_EQ(stopped, (std::vector<std::string>{"winds", "music"}));
    EXPECT_EQ(kept, 0u);  // every line was printed as it came; a long run keeps nothing
}

// The end of a script is the end of the run: progress a failing disk held back is written
// then, as at the exit, if the disk has freed up.
TEST(Driver, TheEndOfTheScriptTriesAFailedSaveOnceMore) {
    const std::filesystem::path dir = freshDir("a");
    tob::HeadlessOptions o;
    o.dataDir = dir.string();
    tob::HeadlessWorld world(o);
    bool full = true;  // every write fails until the disk frees up
    std::dynamic_pointer_cast<tob::FileStore>(world.stores->open("tobrenna-"))->writeFile =
        [&full](const std::string& path, const std::string& text, std::string* why) {
            if (!full) return tob::writeFileReplacing(path, text, why);
            *why = "No space left on device";
            return false;
        };
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    world.launch();
    ASSERT_TRUE(driver.runLine("advance 700"));  // the title's first-run defaults: not written
    EXPECT_FALSE(std::filesystem::exists(dir / "tobrenna-.store"));
    full = false;
    std::istringstream end;
    driver.run(end);
    std::ifstream in(dir / "tobrenna-.store");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("storedLevel = 0"), std::string::npos);
}

TEST(Driver, StorePrintsEveryKeyOfALargeStoreInOrder) {
    const std::string dir = freshDir("a");
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(std::filesystem::path(dir) / "tobrenna-.store");
        for (int i = 0; i < 5000; ++i) f << "k" << 100000 + i << " = " << i << "\n";
        f << "# end\n";
    }
    const auto store = ofType(run("store\n", dir), "store").at(0)["values"];
    ASSERT_EQ(store.size(), 5000u);  // before the title screen adds the game's own
    EXPECT_EQ(store["k100000"], 0);
    EXPECT_EQ(store["k104999"], 4999);
}

}  // namespace

// bounds gives the object's rectangle in stage coordinates: a tap at its centre reaches it,
// through the same hit testing a finger's tap takes.
TEST(Driver, BoundsAreOnTheStageSoATapAtTheCentreReachesTheObject) {
    const auto first =
        run("advance 700\nbounds Titlescreen.play_btn\nbounds Titlescreen.noSuchButton\n", freshDir("a"));
    const auto rects = ofType(first, "bounds");
    ASSERT_EQ(rects.size(), 2u);
    const auto& play = rects[0];
    EXPECT_EQ(play["exists"], true);
    ASSERT_TRUE(play["width"].is_number());
    EXPECT_GT(play["width"].get<double>(), 20);
    EXPECT_GT(play["height"].get<double>(), 20);
    EXPECT_LE(play["x"].get<double>() + play["width"].get<double>(), 1280);
    EXPECT_LE(play["y"].get<double>() + play["height"].get<double>(), 800);
    EXPECT_EQ(rects[1]["exists"], false);
    EXPECT_EQ(rects[1]["width"], nullptr);

    const double cx = play["x"].get<double>() + play["width"].get<double>() / 2;
    const double cy = play["y"].get<double>() + play["height"].get<double>() / 2;
    const auto second = run("advance 700\ntap-at " + std::to_string(cx) + " " + std::to_string(cy) +
                                "\nadvance 3700\nclip PRELOADER.closeAd\n",
                            freshDir("b"));
    const auto close = ofType(second, "clip").at(0);
    EXPECT_EQ(close["exists"], true);
    EXPECT_EQ(close["shown"], true);
    // Just outside the rectangle the tap misses.
    const auto missed = run("advance 700\ntap-at " + std::to_string(play["x"].get<double>() - 40) + " " +
                                std::to_string(cy) + "\nadvance 3700\nclip PRELOADER.closeAd\n",
                            freshDir("c"));
    EXPECT_NE(ofType(missed, "clip").at(0)["shown"], true);
}

namespace {

// With the window game's own stand-ins the calls are still printed, what the house ads
// show can be named from the stage, and "ad dismissed" closes the interstitial that shows.
TEST(Driver, HouseAdsShowOnTheStageAndAdDismissedClosesTheirInterstitial) {
    std::string script =
        "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n"
        "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
        "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
        "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\ntap GAME.greatJob.next_photo\nclip houseBanner\n";
    for (int level = 1; level < 8; ++level)
        script += "tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo\n";
    script +=
        "advance 1500\nclip houseInterstitial.closeBtn\nget timpul\nad dismissed\nclip houseInterstitial\n"
        "advance 1100\nget timpul\n";
    const auto lines = run(script, freshDir("a"), true);
    const auto errors = ofType(lines, "error");
    EXPECT_TRUE(errors.empty()) << errors.at(0).dump();
    bool requested = false;
    for (const auto& l : ofType(lines, "ad")) requested = requested || l["op"] == "request-interstitial";
    EXPECT_TRUE(requested) << "the calls are printed as before";
    const auto clips = ofType(lines, "clip");
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]["shown"], true) << "the in-game banner";
    EXPECT_EQ(clips[1]["shown"], true) << "the interstitial's close button";
    EXPECT_EQ(clips[2]["exists"], false) << "closed by ad dismissed";
    const auto values = ofType(lines, "value");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]["value"], 5) << "the countdown waits for the ad";
    EXPECT_EQ(values[1]["value"], 4) << "and runs once it is closed";
}

}  // namespace
