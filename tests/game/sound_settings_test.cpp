// The sound settings: switches that silence the cues or the music while every sound
// still plays, kept across a relaunch in their own store, never in the saved progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "driver/script_driver.h"
#include "game_fixture.h"

using namespace std::chrono_literals;
namespace {

using gamefix::Game;

std::vector<std::string> mutedSince(const Game& g, bool muted) {
    std::vector<std::string> out;
    for (const auto& h : g.since("sound"))
        if ((!h.args.empty() && h.args[0] == "muted") == muted) out.push_back(h.op);
    return out;
}

TEST(SoundSettings, OpenFromTheTitleAndTheHelpPanelAndCloseWithBack) {
    Game g(gamefix::freshDir("open"));
    g.toTitle();
    EXPECT_FALSE(g.shown("soundSettings_mc"));
    g.tap("Titlescreen.sound_btn");
    EXPECT_TRUE(g.shown("soundSettings_mc"));
    EXPECT_NE(g.w().stage.whyNotReachable(g.at("Titlescreen.play_btn").get()), "");  // under the panel
    g.tap("soundSettings_mc.done");
    EXPECT_FALSE(g.shown("soundSettings_mc"));
    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    g.tap("GAME.extra.help_info");
    g.tap("GAME.info_help.sound_btn");
    EXPECT_TRUE(g.shown("soundSettings_mc"));
    g.key(tob::Key::Enter);  // the panel's primary button is its Back
    EXPECT_FALSE(g.shown("soundSettings_mc"));
    EXPECT_TRUE(g.shown("GAME.info_help"));
}

// Back closes the panel first, on the title and over the game; with the panel closed it
// does what it always does there.
// Every panel that lays itself over the game closes with a button of the same name,
// the name of the phone's key that closes them too.
TEST(SoundSettings, ItsCloseButtonReadsBackAsThoseOfTheOtherPanels) {
    Game g(gamefix::freshDir("labels"), 7, {160, 1280}, std::nullopt, true);
    g.enterGame();
    const std::vector<std::pair<std::string, std::function<void()>>> panels = {
        {"GAME.info_help.back_help.label", [&] { g.tap("GAME.extra.help_info"); }},
        {"GAME.info_help.credits_view.close.label", [&] { g.tap("GAME.info_help.credits_btn"); }},
        {"soundSettings_mc.done.label",
         [&] {
             g.tap("GAME.info_help.credits_view.close");
             g.tap("GAME.info_help.sound_btn");
         }},
        {"gamesView.closeBtn.label",
         [&] {
             g.tap("soundSettings_mc.done");
             g.tap("GAME.info_help.back_help");
             g.tap("GAME.extra.achievements");  // the album
             g.advance(100ms);
         }},
        {"gamesView.closeBtn.label",
         [&] {
             g.key();                           // Back closes the album
             g.tap("GAME.extra.highscorebtn");  // the best scores, after the sign-in
             g.advance(1600ms);
         }},
    };
    for (const auto& [label, open] : panels) {
        open();
        EXPECT_EQ(g.text(label), "Back") << label;
    }
}

TEST(SoundSettings, BackClosesThePanelAndThenActsAsOnTheScreenBelow) {
    Game g(gamefix::freshDir("back"));
    g.toTitle();
    g.tap("Titlescreen.sound_btn");
    g.mark();
    g.key();
    EXPECT_FALSE(g.shown("soundSettings_mc"));
    EXPECT_TRUE(g.logsSince().empty());  // the title's own Back (removing the ad) waits for the next press
    EXPECT_TRUE(g.tappable("Titlescreen.play_btn"));
    g.key();
    EXPECT_EQ(g.logsSince(), (std::vector<std::string>{"Destroying ad."}));
    EXPECT_EQ(g.root().clip().currentLabel(), "Titlescreen");

    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    g.tap("GAME.extra.help_info");
    g.tap("GAME.info_help.sound_btn");
    g.key();
    EXPECT_FALSE(g.shown("soundSettings_mc"));
    EXPECT_FALSE(g.shown("confirmQuit_mc"));
    EXPECT_TRUE(g.shown("GAME.info_help"));
    g.key();
    EXPECT_TRUE(g.shown("confirmQuit_mc"));
}

TEST(SoundSettings, SwitchedOffSoundsStillPlayUnheard) {
    Game g(gamefix::freshDir("muted"));
    g.toTitle();
    g.tap("Titlescreen.sound_btn");
    g.tap("soundSettings_mc.cues");
    EXPECT_EQ(g.frame("soundSettings_mc.cues"), 1);
    EXPECT_EQ(g.frame("soundSettings_mc.music"), 2);
    g.tap("soundSettings_mc.done");
    g.mark();
    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    g.tap("GAME.TUTORIAL.tut1.close_tutorial1");
    g.tap("GAME.variante.varianta_gresita1");
    g.advance(300ms);
    // Every cue ran as ever, each marked unheard; none was heard.
    EXPECT_EQ(mutedSince(g, true),
              (std::vector<std::string>{"titlescreennext", "gamebuttons", "gamebuttons", "gamebuttons", "aaawrong"}));
    EXPECT_TRUE(mutedSince(g, false).empty());
}

TEST(SoundSettings, TheSwitchesAreKeptAcrossARelaunchInTheirOwnStore) {
    const std::string dir = gamefix::freshDir("kept");
    {
        Game g(dir);
        g.toTitle();
        g.tap("Titlescreen.sound_btn");
        g.tap("soundSettings_mc.music");
        g.tap("soundSettings_mc.readAloud");
        EXPECT_FALSE(g.root().soundSettings.musicOn);
        EXPECT_FALSE(g.root().soundSettings.readAloudOn);
    }
    Game again(dir);
    EXPECT_TRUE(again.root().soundSettings.soundCuesOn);
    EXPECT_FALSE(again.root().soundSettings.musicOn);
    EXPECT_FALSE(again.root().soundSettings.readAloudOn);
    again.mark();
    again.toTitle();  // the music player starts its track, unheard
    EXPECT_EQ(mutedSince(again, true), (std::vector<std::string>{"music"}));
    EXPECT_EQ(mutedSince(again, false), (std::vector<std::string>{"winds"}));
    again.tap("Titlescreen.sound_btn");
    EXPECT_EQ(again.frame("soundSettings_mc.music"), 1);
    EXPECT_EQ(again.frame("soundSettings_mc.cues"), 2);
    // The saved progress holds only its own six keys.
    for (const auto& [key, value] : again.disk()) EXPECT_EQ(key.rfind("stored", 0), 0u) << key;
}

TEST(SoundSettings, ADamagedOrStrangeSettingLeavesTheSwitchOn) {
    const std::string dir = gamefix::freshDir("odd");
    std::filesystem::create_directories(dir);
    std::ofstream(std::filesystem::path(dir) / "tobrenna-settings.store") << "soundCues = 7\nmusic = [0]\n";
    Game g(dir);
    EXPECT_TRUE(g.root().soundSettings.soundCuesOn);
    EXPECT_TRUE(g.root().soundSettings.musicOn);
    EXPECT_TRUE(g.root().soundSettings.readAloudOn);
}

TEST(SoundSettings, TheDriverMarksUnheardSounds) {
    Game g(gamefix::freshDir("driver"));
    std::ostringstream out;
    tob::ScriptDriver d(g.w(), out);
    d.runLine("advance 700");
    d.runLine("tap Titlescreen.sound_btn");
    d.runLine("tap soundSettings_mc.cues");
    d.runLine("tap soundSettings_mc.done");
    const std::string s = out.str();
    EXPECT_NE(s.find(R"("type":"sound","name":"gamebuttons","from":0,"muted":true)"), std::string::npos) << s;
    EXPECT_NE(s.find(R"("type":"sound","name":"gamebuttons","from":0})"), std::string::npos) << s;
}

}  // namespace
