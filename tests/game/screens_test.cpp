// Screens, start-up, the Back key with the quit dialog, and the exit on deactivation.
#include <functional>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

TEST(Screens, TransitionsFromLaunchToTheGameRunTheirStepsInOrder) {
    Game g(freshDir("a"));
    // Start-up: client created, ad service initialised, keep-awake; the splash plays.
    EXPECT_EQ(g.root().clip().currentFrame(), 1);
    EXPECT_TRUE(g.shown("Preloader"));
    EXPECT_EQ(g.opsSince("games"), (std::vector<std::string>{"create"}));
    EXPECT_EQ(g.opsSince("ad"), (std::vector<std::string>{"init"}));
    EXPECT_EQ(g.w().lifecycle.idleMode(), tob::IdleMode::KeepAwake);
    EXPECT_TRUE(g.root().exitOnDeactivation.armed());

    g.advance(540ms);  // the splash's 33rd frame
    EXPECT_EQ(g.root().clip().currentLabel(), "Titlescreen");
    EXPECT_EQ(g.at("Preloader"), nullptr);
    EXPECT_EQ(g.soundsSince().back(), "winds");

    g.mark();
    g.tap("Titlescreen.play_btn");
    EXPECT_EQ(g.root().clip().currentLabel(), "PRELOADER");
    EXPECT_EQ(g.logsSince(), (std::vector<std::string>{"Showing ad normal."}));
    EXPECT_EQ(g.opsSince("ad"), (std::vector<std::string>{"show-banner"}));
    EXPECT_EQ(g.soundsSince(), (std::vector<std::string>{"titlescreennext"}));
    EXPECT_FALSE(g.root().titleSounds.stop_wind->playing());

    EXPECT_FALSE(g.tappable("PRELOADER.closeAd"));
    g.advance(rt::Duration(216 * 1000.0 / 60 - 10));
    EXPECT_FALSE(g.tappable("PRELOADER.closeAd"));
    g.advance(20ms);
    EXPECT_TRUE(g.tappable("PRELOADER.closeAd"));
    EXPECT_EQ(g.frame("PRELOADER"), 217);

    g.mark();
    g.tap("PRELOADER.closeAd");
    EXPECT_EQ(g.root().clip().currentLabel(), "GAME");
    EXPECT_EQ(g.num("backNumber"), 1);
    EXPECT_FALSE(g.root().exitOnDeactivation.armed());
    EXPECT_EQ(g.opsSince("games"), (std::vector<std::string>{"sign-in"}));
    EXPECT_EQ(g.opsSince("ad"), (std::vector<std::string>{"select-unit", "show-banner"}));
    EXPECT_EQ(g.soundsSince(), (std::vector<std::string>{"gamebuttons"}));
}

TEST(Screens, BackOnTheTitleRemovesTheAdAndChangesNothingElse) {
    Game g(freshDir("a"));
    g.toTitle();
    g.mark();
    g.key();
    EXPECT_EQ(g.logsSince(), (std::vector<std::string>{"Destroying ad."}));
    EXPECT_TRUE(g.soundsSince().empty());  // the title sound is not started again
    EXPECT_EQ(g.root().clip().currentLabel(), "Titlescreen");
}

TEST(Screens, BackDuringTheSplashIsNotHandled) {
    Game g(freshDir("a"));
    g.advance(200ms);
    g.mark();
    EXPECT_FALSE(g.w().lifecycle.sendKey(tob::Key::Back));  // default action not cancelled
    EXPECT_TRUE(g.since().empty());
}

TEST(Screens, BackOnThePreloaderReloadsTheStoreAndStartsTheTitleSound) {
    Game g(freshDir("a"));
    g.toPreloader();
    g.root().scoring.ghiciteConsecutiv = 4;
    g.root().scoring.score_stickere = 100;
    g.root().levelSetup.gamelevel = 33;  // not stored: the reload brings back the stored 0
    g.mark();
    g.key();
    EXPECT_EQ(g.root().clip().currentLabel(), "Titlescreen");
    EXPECT_EQ(g.soundsSince(), (std::vector<std::string>{"music", "winds"}));  // the title's music player starts too
    EXPECT_EQ(g.num("gamelevel"), 0);
    EXPECT_EQ(g.num("ghiciteConsecutiv"), 0);
    EXPECT_EQ(g.num("score_stickere"), 280);
}

TEST(Screens, BackOnTheGameOpensTheQuitDialogAndNoBringsTheGameBack) {
    Game g(freshDir("a"));
    g.enterGame();
    g.mark();
    g.key();
    EXPECT_TRUE(g.shown("confirmQuit_mc"));
    EXPECT_EQ(g.root().clip().children().back(), g.root().backKey.confirmQuit_mc);  // on top of everything
    EXPECT_EQ(g.opsSince("ad"), (std::vector<std::string>{"select-unit", "show-banner"}));
    EXPECT_EQ(g.since("ad")[1].args[0], "IAB_MRECT");

    g.mark();
    EXPECT_FALSE(g.w().lifecycle.sendKey(tob::Key::Back));  // a second Back is not the game's
    EXPECT_TRUE(g.since().empty());

    g.tap("confirmQuit_mc.noBtn_mc");
    EXPECT_FALSE(g.shown("confirmQuit_mc"));
    EXPECT_EQ(g.opsSince("ad"), (std::vector<std::string>{"remove-banner", "select-unit", "show-banner"}));
    g.key();
    EXPECT_TRUE(g.shown("confirmQuit_mc"));
    g.mark();
    g.tap("confirmQuit_mc.yesBtn_mc");
    EXPECT_TRUE(g.w().lifecycle.ended());
    EXPECT_EQ(g.w().lifecycle.idleMode(), tob::IdleMode::Normal);
}

// The help panel, the restart question and the review prompt are closed by their own
// buttons only: Back over them asks about quitting, and No leaves them as they were.
TEST(Screens, BackOverAPanelOfTheGameOpensTheQuitDialogAndNoLeavesThePanel) {
    struct Case {
        const char* panel;
        const char* button;  // one of the panel's own, still to be pressed after No
        std::function<void(Game&)> open;
    };
    const Case cases[] = {
        {"GAME.info_help", "GAME.info_help.back_help", [](Game& g) { g.tap("GAME.extra.help_info"); }},
        {"GAME.tryagain", "GAME.tryagain.try_no", [](Game& g) { g.tap("GAME.FIRST_FRAME"); }},
        {"GAME.review", "GAME.review.later",
         [](Game& g) {
             g.playTutorial();
             g.next();
             for (int level = 1; level < 17; ++level) g.playLevel();
             g.answerRight();
             g.next();  // into level 18
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Game g(freshDir("a"));
        g.enterGame();
        c.open(g);
        ASSERT_TRUE(g.shown(c.panel));
        g.key();
        EXPECT_TRUE(g.shown("confirmQuit_mc"));
        EXPECT_TRUE(g.shown(c.panel));
        EXPECT_FALSE(g.tappable(c.button));  // under the dialog
        g.tap("confirmQuit_mc.noBtn_mc");
        EXPECT_TRUE(g.shown(c.panel));
        g.tap(c.button);
        EXPECT_FALSE(g.shown(c.panel));
    }
}

// The credits lie over the help panel as the sound settings do, with a Back button of
// their own: the Back key goes back from them to the help panel, and only then asks
// about quitting.
TEST(Screens, BackFromTheCreditsReturnsToTheHelpPanel) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.extra.help_info");
    g.tap("GAME.info_help.credits_btn");
    g.mark();
    g.key();
    EXPECT_FALSE(g.shown("GAME.info_help.credits_view"));
    EXPECT_TRUE(g.shown("GAME.info_help"));
    EXPECT_FALSE(g.shown("confirmQuit_mc"));
    EXPECT_TRUE(g.since("ad").empty());  // no back-button ad either
    EXPECT_TRUE(g.tappable("GAME.info_help.back_help"));
    g.key();
    EXPECT_TRUE(g.shown("confirmQuit_mc"));
}

TEST(Screens, ARestartLeavesExactlyOneKeyHandler) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    EXPECT_EQ(g.w().lifecycle.keyDown.names(), (std::vector<std::string>{"handleKeyDown"}));
    g.mark();
    g.key();
    EXPECT_EQ(g.logsSince(), (std::vector<std::string>{"Destroying ad."}));
}

struct ExitCase {
    const char* name;
    double enterToLeave;  // ms from entering the game screen to leaving the app
    bool ends;
};

void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << "leaving " << c.enterToLeave << " ms after entering the game " << (c.ends ? "ends it" : "does not end it");
}

class ExitOnDeactivation : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitOnDeactivation, EndsTheApp1500msAfterLeavingOnlyWhileArmed) {
    Game g(freshDir(GetParam().name));
    g.enterGame();
    g.advance(rt::Duration(GetParam().enterToLeave));
    g.w().lifecycle.sendDeactivate();
    g.advance(1000ms);
    g.w().lifecycle.sendActivate();  // coming back does not cancel a scheduled exit
    g.advance(499ms);
    EXPECT_FALSE(g.w().lifecycle.ended());
    g.advance(2ms);
    EXPECT_EQ(g.w().lifecycle.ended(), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Game, ExitOnDeactivation,
                         ::testing::Values(ExitCase{"within5s", 4000, false}, ExitCase{"after5s", 5001, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Screens, LeavingTheTitleEndsTheAppAndComingBackInTimeDoesNotSaveIt) {
    Game g(freshDir("a"));
    g.toTitle();
    g.w().lifecycle.sendDeactivate();
    EXPECT_EQ(g.w().lifecycle.idleMode(), tob::IdleMode::Normal);
    g.advance(300ms);
    g.w().lifecycle.sendActivate();
    g.advance(1250ms);
    EXPECT_TRUE(g.w().lifecycle.ended());
}

TEST(Screens, ADisarmedDepartureIsReArmedByTheReturn) {
    Game g(freshDir("a"));
    g.enterGame();
    g.w().lifecycle.sendDeactivate();  // within 5 s: disarmed by the game entry
    g.advance(2000ms);
    EXPECT_FALSE(g.w().lifecycle.ended());
    g.w().lifecycle.sendActivate();
    EXPECT_TRUE(g.root().exitOnDeactivation.armed());
}

}  // namespace

namespace {

// The root lives for the whole run; should it go first, nothing it set up may call it.
TEST(Screens, ARootThatIsGoneLeavesNoTimeoutOrHandlerThatCallsIt) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.variante.varianta_corecta");  // cues, tally and level step pending
    g.w().lifecycle.sendDeactivate();         // the exit pending 1500 ms on
    g.w().frames.reset();
    g.w().root.reset();
    g.mark();
    g.advance(6000ms);
    g.w().lifecycle.sendActivate();
    g.w().lifecycle.sendKey(tob::Key::Back);
    EXPECT_FALSE(g.w().lifecycle.ended());
    EXPECT_TRUE(g.since().empty());
}

}  // namespace
