// Advertising placements, game services, sharing and links, and the review prompt.
#include <cctype>
#include <map>
#include <regex>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;
using Strings = std::vector<std::string>;

using namespace std::chrono_literals;
namespace {

// Flattens the ad calls recorded since the last mark into one string each, the operation and then
// its arguments separated by spaces. Comparing the whole list checks order, arguments and the
// absence of extra calls at once, so a test has to call mark just before the step it examines.
Strings adCalls(Game& g) {
    Strings out;
    for (auto& h : g.since("ad")) {
        std::string s = h.op;
        for (auto& a : h.args) s += " " + a;
        out.push_back(s);
    }
    return out;
}

TEST(Advertising, EachPlacementSelectsItsUnitAndShowsItsKindOrLogs) {
    // Each pass gets its own directory, so nothing saved with ads supported can reach the pass
    // without them.
    for (bool supported : {true, false}) {
        Game g(freshDir(supported ? "on" : "off"));
        g.w().ads.supported = supported;
        g.toTitle();
        g.mark();
        g.tap("Titlescreen.play_btn");  // the preloader ad: no support test, the current unit
        EXPECT_EQ(adCalls(g), (Strings{"show-banner IAB_MRECT center center"}));
        // The close control appears only once the loading has run its course, so the tap on it
        // needs this wait first.
        g.advance(3700ms);
        g.mark();
        g.tap("PRELOADER.closeAd");
        // The ad unit is selected in both passes; lack of support only suppresses the banner, and
        // the log line "reclama" takes its place.
        EXPECT_EQ(adCalls(g), (supported ? Strings{"select-unit tobrenna-house-in-game", "show-banner BANNER left top"}
                                         : Strings{"select-unit tobrenna-house-in-game"}));
        EXPECT_EQ(g.logsSince(), (supported ? Strings{} : Strings{"reclama"}));
        g.mark();
        g.key();
        EXPECT_EQ(adCalls(g),
                  (supported ? Strings{"select-unit tobrenna-house-back-button", "show-banner IAB_MRECT right top"}
                             : Strings{"select-unit tobrenna-house-back-button"}));
        g.mark();
        g.tap("confirmQuit_mc.noBtn_mc");
        // Answering No takes down the dialog's ad in both passes. Without support "reclama" is
        // logged again, the same line the in-game placement gave on entering the game.
        EXPECT_EQ(g.logsSince(), (supported ? Strings{"Destroying ad."} : Strings{"Destroying ad.", "reclama"}));
        g.mark();
        g.tap("GAME.FIRST_FRAME");
        g.tap("GAME.tryagain.try_yes");
        EXPECT_EQ(adCalls(g),
                  (supported ? Strings{"select-unit tobrenna-house-interfaces", "show-banner IAB_LEADERBOARD left top"}
                             : Strings{"select-unit tobrenna-house-interfaces"}));
        EXPECT_EQ(g.logsSince(), (supported ? Strings{"Smart Created"} : Strings{}));
    }
}

TEST(Advertising, TheUntestedPlacementAndTheRemovalLogServiceErrors) {
    Game g(freshDir("a"));
    g.toTitle();
    // Set after the title is reached, so the failures logged below come from the steps after the
    // mark: one error follows the showing, one follows the removal. A service error is logged and
    // the game carries on.
    g.w().ads.failWith = "no fill";
    g.mark();
    g.tap("Titlescreen.play_btn");
    g.key();
    EXPECT_EQ(g.logsSince(), (Strings{"Showing ad normal.", "ERROR:no fill", "Destroying ad.", "ERROR:no fill"}));
}

// One screen and the single banner call expected on it, spelled exactly as adCalls builds it.
struct BannerCase {
    int width;
    double dpi;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BannerCase. Without it a failing case would be reported as raw bytes.
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.width << " pixels at " << c.dpi << " dpi: " << c.shown; }

class RestartBanner : public ::testing::TestWithParam<BannerCase> {};

TEST_P(RestartBanner, ChoosesTheLeaderboardWhereItFits) {
    const auto c = GetParam();
    // ScreenFacts takes the density first and the width second, the reverse of BannerCase, so the
    // two values are swapped here on purpose.
    Game g(freshDir(std::to_string(c.width)), 7, tob::ScreenFacts{c.dpi, c.width});
    g.enterGame();
    g.tap("GAME.FIRST_FRAME");
    g.mark();
    g.tap("GAME.tryagain.try_yes");
    EXPECT_EQ(adCalls(g), (Strings{"select-unit tobrenna-house-interfaces", c.shown}));
}

// The choice follows the width in density-independent pixels, width * 160 / dpi, against the
// leaderboard's 728. 1456 at 320 dpi gives exactly 728 and fits, 1455 gives 727.5 and does not;
// 1280 at 160 stays 1280, and 1080 at 480 shrinks to 360. The width also names the test, so two
// cases may not share one.
INSTANTIATE_TEST_SUITE_P(Game, RestartBanner,
                         ::testing::Values(BannerCase{1280, 160, "show-banner IAB_LEADERBOARD left top"},
                                           BannerCase{1080, 480, "show-banner BANNER center top"},
                                           BannerCase{1456, 320, "show-banner IAB_LEADERBOARD left top"},
                                           BannerCase{1455, 320, "show-banner BANNER center top"}),
                         [](const auto& p) { return "w" + std::to_string(p.param.width); });

TEST(Advertising, InterstitialsComeOnEveryEighthLevelAndFailureResumesTheCountdownOnce) {
    Game g(freshDir("a"));
    g.toLevel1();
    std::vector<int> requested;
    // The loop leaves through the break at level 16, before that interstitial is dismissed, so the
    // checks below see the game still waiting for it. The one at level 8 is dismissed, which lets
    // play go on.
    while (g.num("gamelevel") < 17) {
        g.answerRight();
        // Marking after the answer limits the reading to what moving on causes. The last mark
        // therefore precedes the step to level 16, and the log check after the loop covers that
        // one request alone.
        g.mark();
        g.next();
        for (auto& h : g.since("ad"))
            if (h.op == "request-interstitial") {
                requested.push_back(int(g.num("gamelevel")));
                EXPECT_EQ(h.args[0], "tobrenna-house-interstitial");
            }
        if (g.num("gamelevel") == 16) break;
        if (int(g.num("gamelevel")) % 8 == 0) g.w().ads.onScreenDismissed();
    }
    EXPECT_EQ(requested, (std::vector<int>{8, 16}));
    EXPECT_EQ(g.logsSince(), (Strings{"Preoading interstitial..", "Waiting for interstitial to preload."}));
    // While the interstitial is pending the countdown stands still and the exit on deactivation is
    // disarmed, so an ad taking over the screen does not end the game.
    EXPECT_FALSE(g.root().countdown._timer->running());
    EXPECT_FALSE(g.root().exitOnDeactivation.armed());
    g.w().ads.onFailedToReceive("timeout");
    EXPECT_TRUE(g.root().countdown._timer->running());
    EXPECT_EQ(g.num("Interstitial_variabila"), 2);
    // Stopped by hand so that a second failure which wrongly restarted the countdown would show;
    // left running, the check below could not tell the difference.
    g.root().countdown._timer->stop();
    g.mark();
    g.w().ads.onFailedToReceive("timeout");  // a second failure starts nothing
    EXPECT_FALSE(g.root().countdown._timer->running());
    EXPECT_EQ(g.logsSince(), (Strings{"error"}));
}

// Drives the service callbacks directly. signInNUMBER is 2 while signed in and 1 after a failure
// or a sign-out, so both of those leave the player in the same state.
TEST(GameServices, SignInEventsChangeTheStateAndLog) {
    Game g(freshDir("a"));
    g.enterGame();
    g.mark();
    g.w().games.onSignInFailed();
    EXPECT_EQ(g.num("signInNUMBER"), 1);
    g.w().games.onSignedIn();
    EXPECT_EQ(g.num("signInNUMBER"), 2);
    g.w().games.onSignedOut();
    EXPECT_EQ(g.num("signInNUMBER"), 1);
    EXPECT_EQ(g.logsSince(),
              (Strings{"something went wrong signing in.",
                       "player signed in \u2013 ready to use google games services!", "player signed out."}));
}

TEST(GameServices, TheTwoButtonsSignInOnlyWhileSignedOutAndShowTheirViews) {
    Game g(freshDir("a"));
    g.enterGame();
    g.mark();
    g.tap("GAME.extra.achievements");
    // Signed out, one tap both starts the sign-in and asks for the view, without waiting for the
    // sign-in to succeed.
    EXPECT_EQ(g.opsSince("games"), (Strings{"sign-in", "show-achievements"}));
    EXPECT_EQ(g.logsSince(), (Strings{"achievements"}));
    g.w().games.onSignedIn();
    g.mark();
    g.tap("GAME.extra.highscorebtn");
    EXPECT_TRUE(g.opsSince("games").empty());
    // The leaderboard opens 1500 ms after the tap: nothing at 1499 ms, and the call is there at
    // 1501 ms. The achievements view above has no such delay.
    g.advance(1499ms);
    EXPECT_TRUE(g.opsSince("games").empty());
    g.advance(2ms);
    EXPECT_EQ(g.opsSince("games"), (Strings{"show-leaderboards"}));
    EXPECT_FALSE(g.root().exitOnDeactivation.armed());
    g.mark();
    g.advance(5000ms);  // re-armed 5000 ms after the entry...
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    EXPECT_EQ(g.opsSince("games")[0], "sign-in");  // ...and every entry signs in, even while signed in
}

TEST(GameServices, AWholeGameUnlocksEachAchievementOnceAndSubmitsTotalsAndStreaks) {
    Game g(freshDir("a"));
    g.enterGame();
    g.mark();
    g.playTutorial();
    // The tutorial's answer submits one score and unlocks nothing, so the counts below start clean
    // at level 1.
    EXPECT_EQ(g.opsSince("games"), (Strings{"submit"}));
    g.next();
    std::map<std::string, int> unlocked;
    int totals = 0;
    for (int level = 1; level <= 200; ++level) {
        g.mark();
        g.answerRight();
        for (auto& h : g.since("games")) {
            if (h.op == "unlock") ++unlocked[h.args[0]];
            // Streak submissions go to another board and are skipped here; only the total is
            // compared with the running REALscore, right after the answer that changed it.
            if (h.op == "submit" && h.args[0] == "tobrenna-total-score") {
                ++totals;
                EXPECT_EQ(h.args[1], std::to_string(int(g.num("REALscore"))));
            }
        }
        // Moving on is skipped after level 200, which would end the game. Before that, an open
        // review prompt or a pending interstitial has to be cleared, or the next answer would meet
        // a game that is held up.
        if (level < 200) {
            g.next();
            if (g.shown("GAME.review")) g.tap("GAME.review.later");
            if (int(g.num("gamelevel")) % 8 == 0) g.w().ads.onScreenDismissed();
        }
    }
    EXPECT_EQ(unlocked.size(), 200u);
    for (auto& [id, n] : unlocked) EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(totals, 200);
    // 200 levels plus the tutorial's right answer make a streak of 201.
    EXPECT_EQ(g.num("ghiciteConsecutiv"), 201);
}

TEST(Sharing, EachShareButtonPaysOncePerLevelAndOpensItsPageEveryTime) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.mark();
    for (const char* b : {"GAME.extra.tweeter_button", "GAME.extra.tweeter_button", "GAME.extra.facebook_button",
                          "GAME.extra.google_button"})
        g.tap(b);
    // Four taps pay three times: 50 for each of the three buttons, with the second tap on the
    // first button paying nothing though it still opens its page.
    EXPECT_EQ(g.num("totalScore"), 150);
    EXPECT_EQ(g.text("GAME.text1"), "150");
    EXPECT_EQ(g.frame("GAME.extra.tweeter_button"), 3);
    EXPECT_FALSE(g.root().exitOnDeactivation.armed());
    Strings urls;
    for (auto& h : g.since("link")) {
        urls.push_back(h.args[0]);
        EXPECT_EQ(h.args[1], "_blank");
    }
    // Percent-encoded because it travels as a query value inside another address; left plain, its
    // own "?" and "=" would mix with those of the sharing page.
    const std::string store = "https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdeveloper%3Fid%3DTobrenna%2BGames";
    EXPECT_EQ(urls, (Strings{"https://twitter.com/home?status=" + store + "%20Play%20Tobrenna",
                             "https://twitter.com/home?status=" + store + "%20Play%20Tobrenna",
                             "https://www.facebook.com/sharer/sharer.php?u=" + store + "&t=My+Title",
                             "https://plus.google.com/share?url=" + store}));
    g.answerRight();
    g.next();
    g.tap("GAME.extra.tweeter_button");
    // 50 rather than 200 shows two things: totalScore starts again with the new level, and the
    // button used on the last level pays once more.
    EXPECT_EQ(g.num("totalScore"), 50);
}

TEST(Links, EachLinkOpensItsPageAndOnlySomeDisarmTheExit) {
    struct Case {
        const char* tap;
        Strings urls;
        bool disarms;
    };
    const tob::Settings s;
    const Case cases[] = {
        {"GAME.adds.moxel", {s.MAKER_STORE_URL}, false},
        {"GAME.adds.moxel.flag", {s.OTHER_GAME_STORE_URL, s.MAKER_STORE_URL}, false},
        {"GAME.moregames", {s.MAKER_STORE_URL}, false},
    };
    for (const auto& c : cases) {
        // The position in the array names the directory. The subtraction works only because the
        // loop binds c by reference; a copy would not lie inside cases.
        Game g(freshDir(std::to_string(&c - cases)));
        g.enterGame();
        // The exit is re-armed 5000 ms after entering the game. Waiting past that makes the armed
        // check below meaningful, since before it the exit would be disarmed whatever the link
        // did.
        g.advance(5001ms);
        ASSERT_TRUE(g.root().exitOnDeactivation.armed());
        g.mark();
        g.tap(c.tap);
        Strings urls;
        for (auto& h : g.since("link")) urls.push_back(h.args[0]);
        // The order counts: a tap on the flag, which sits inside moxel, opens the flag's own page
        // first and then the one moxel opens.
        EXPECT_EQ(urls, c.urls) << c.tap;
        EXPECT_EQ(g.root().exitOnDeactivation.armed(), !c.disarms) << c.tap;
    }
}

TEST(Links, ThePreloaderPromoOnTheFirstVisitEndsTheApp1500msAfterLeaving) {
    Game g(freshDir("a"));
    g.toPreloader();
    g.mark();
    g.tap("PRELOADER.addsPre");
    EXPECT_EQ(g.since("link").size(), 1u);
    // The promo link leaves the exit armed, so the deactivation that follows it starts the 1500 ms
    // wait, and one millisecond past that the app has ended.
    g.w().lifecycle.sendDeactivate();
    g.advance(1501ms);
    EXPECT_TRUE(g.w().lifecycle.ended());
}

TEST(Help, TheHelpPanelOpensAndClosesAndTheCountdownGoesOn) {
    Game g(freshDir("a"));
    g.toLevel1();
    // Two rounds show that closing the panel leaves it able to open again.
    for (int i = 0; i < 2; ++i) {
        g.tap("GAME.extra.help_info");
        EXPECT_TRUE(g.shown("GAME.info_help"));
        g.tap("GAME.info_help.back_help");
        EXPECT_FALSE(g.shown("GAME.info_help"));
    }
    EXPECT_TRUE(g.root().countdown._timer->running());
}

TEST(Help, TheCreditsOfEveryPictureArePagedFromTheHelpPanel) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.extra.help_info");
    EXPECT_FALSE(g.shown("GAME.info_help.credits_view"));
    g.tap("GAME.info_help.credits_btn");
    EXPECT_TRUE(g.shown("GAME.info_help.credits_view"));
    // The first page names the sets, fonts and sounds; then every picture has one row,
    // on one page, with its author, licence and package, and no file path or version.
    EXPECT_FALSE(g.tappable("GAME.info_help.credits_view.prev"));
    std::string all;
    std::map<std::string, int> rowsOf;
    // Forty pages is only a stop for a "next" control that would stay tappable; the loop normally
    // ends on the last page, where it no longer takes taps.
    for (int page = 0; page < 40; ++page) {
        for (int r = 1; r <= 8; ++r) {
            const std::string row = "GAME.info_help.credits_view.row" + std::to_string(r);
            const std::string what = g.text(row + ".what");
            // A short page ends with its last entry: a row with nothing to say is not drawn.
            EXPECT_EQ(g.shown(row), !what.empty()) << "page " << page + 1 << ", row " << r;
            if (what.empty()) continue;
            ++rowsOf[what];
            const std::string line =
                what + "|" + g.text(row + ".author") + "|" + g.text(row + ".licence") + "|" + g.text(row + ".package");
            for (const char* fileLike : {"/usr", "/share", ".svg", ".png", ".txt"})
                EXPECT_EQ(line.find(fileLike), std::string::npos) << line;
            const std::string package = g.text(row + ".package");
            // A package's own name may hold a digit (noto-v1); a version ("@1.2", " 4.20") may not be there.
            EXPECT_FALSE(std::regex_search(package, std::regex(R"((^|[@\s])[0-9]|[0-9]\.[0-9])")))
                << "a version in " << line;
            // A longer entry that starts with a digit is taken as a picture's row and must have
            // all three details; other entries may leave some blank. The cast matters because
            // isdigit is undefined for negative char values.
            if (what.size() > 5 && std::isdigit(static_cast<unsigned char>(what[0]))) {
                EXPECT_FALSE(g.text(row + ".author").empty()) << line;
                EXPECT_FALSE(g.text(row + ".licence").empty()) << line;
                EXPECT_FALSE(g.text(row + ".package").empty()) << line;
            }
            all += line + "\n";
        }
        if (!g.tappable("GAME.info_help.credits_view.next")) break;
        g.tap("GAME.info_help.credits_view.next");
    }
    // The two spaces before the name and the bar after it pin the whole name, so a "Lion" would
    // not be found inside "Sea Lion|".
    for (const auto& q : g.w().catalogue->questions)
        EXPECT_NE(all.find("  " + q.correctName + "|"), std::string::npos) << q.correctName;
    for (const auto& [what, n] : rowsOf) EXPECT_EQ(n, 1) << what << " shown more than once";
    g.tap("GAME.info_help.credits_view.prev");  // from the short last page to a full one
    EXPECT_TRUE(g.shown("GAME.info_help.credits_view.row8"));
    EXPECT_EQ(g.text("GAME.info_help.credits_view.close.label"), g.text("GAME.info_help.back_help.label"));
    EXPECT_NE(all.find("Lato"), std::string::npos);
    g.tap("GAME.info_help.credits_view.close");
    EXPECT_FALSE(g.shown("GAME.info_help.credits_view"));
    EXPECT_TRUE(g.shown("GAME.info_help"));
}

TEST(ReviewPrompt, LaterBringsItBackEighteenLevelsOnRateNowNeverAgainAcrossARelaunch) {
    const std::string dir = freshDir("a");
    std::vector<int> prompted;
    {
        // The inner block destroys this game before another opens the same directory, so the
        // second one can know the choice only from what was stored.
        Game g(dir);
        g.toLevel1();
        while (g.num("gamelevel") < 36) {
            g.answerRight();
            g.next();
            if (int(g.num("gamelevel")) % 8 == 0) g.w().ads.onScreenDismissed();
            if (!g.shown("GAME.review")) continue;
            prompted.push_back(int(g.num("gamelevel")));
            // The two prompts are answered differently: Later at 18 sets the countdown going
            // again, while Rate now at 36 closes the prompt and leaves the countdown stopped.
            if (g.num("gamelevel") == 18) {
                g.tap("GAME.review.later");
                EXPECT_TRUE(g.root().countdown._timer->running());
            } else {
                g.mark();
                g.tap("GAME.review.now");
                EXPECT_EQ(g.since("link").at(0).args, (Strings{tob::Settings{}.MAKER_STORE_URL, ""}));
                EXPECT_FALSE(g.root().countdown._timer->running());
                EXPECT_FALSE(g.shown("GAME.review"));
                // The choice is on disk as soon as the button is tapped, so it does not depend on
                // an orderly exit.
                EXPECT_EQ(g.diskNumber("storedrategamenow"), 2);
            }
        }
        g.tap("GAME.FIRST_FRAME");
        g.tap("GAME.tryagain.try_yes");
        EXPECT_EQ(g.num("rategamenow"), 2);  // the restart keeps it
    }
    EXPECT_EQ(prompted, (std::vector<int>{18, 36}));
    Game g(dir);
    g.enterGame();
    EXPECT_EQ(g.num("rategamenow"), 2);
    // 54 is the next multiple of 18 after 36, so a prompt that still came round every eighteen
    // levels would appear by then.
    while (g.num("gamelevel") < 54) {
        g.answerRight();
        g.next();
        if (int(g.num("gamelevel")) % 8 == 0) g.w().ads.onScreenDismissed();
        EXPECT_FALSE(g.shown("GAME.review")) << g.num("gamelevel");
    }
}

TEST(ReviewPrompt, LikeOpensTheSocialPageAndKeepsThePromptOpen) {
    Game g(freshDir("a"));
    g.enterGame();
    // Opens the prompt directly instead of playing up to level 18. Unlike Rate now, the like
    // button leaves it open, so the player can still choose.
    g.root().show("review");
    g.mark();
    g.tap("GAME.review.likepage");
    EXPECT_EQ(g.since("link").at(0).args[0], tob::Settings{}.SOCIAL_PAGE_URL);
    EXPECT_TRUE(g.shown("GAME.review"));
    EXPECT_EQ(g.soundsSince(), (Strings{"gamebuttons"}));
}

}  // namespace
