// The game screen's objects at entry, and what the handlers of each control do, in their order.
#include <algorithm>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;
using Names = std::vector<std::string>;

using namespace std::chrono_literals;
namespace {

// What a tap was heard and seen to do, in order: sounds, sounds stopped, links, words
// read aloud, the ad network's and the game services' calls (a link by its address).
Names doneSince(Game& g) {
    Names done;
    for (const tob::Happening& h : g.since()) {
        if (h.kind == "log" || h.kind == "idle") continue;
        if (h.kind == "ad" && h.op == "select-unit") continue;  // a placement chosen, nothing shown
        const std::string what = h.kind == "link" ? h.args.at(0) : h.op;
        done.push_back(what.empty() ? h.kind : h.kind + " " + what);
    }
    return done;
}

Names tapDoes(Game& g, const std::string& path) {
    g.mark();
    g.tap(path);
    return doneSince(g);
}

const tob::Settings& settingsOf(Game& g) { return g.w().settings; }

TEST(Wiring, EachControlsHandlersActInTheirOrder) {
    Game g(freshDir("a"));
    g.toLevel1();
    const tob::Settings& s = settingsOf(g);
    struct Case {
        const char* path;
        Names does;
    };
    const std::string store = s.MAKER_STORE_URL;
    const Case cases[] = {
        // The click is heard before the share opens.
        {"GAME.extra.tweeter_button", {"sound gamebuttons", "link " + g.root().sharing.shareLinkTwitter()}},
        {"GAME.extra.facebook_button", {"sound gamebuttons", "link " + g.root().sharing.shareLinkFacebook()}},
        {"GAME.extra.google_button", {"sound gamebuttons", "link " + g.root().sharing.shareLinkGoogle()}},
        // The promotions open their page first, then click.
        {"GAME.adds.moxel", {"link " + store, "sound gamebuttons"}},
        // The flag lies on the promotion: its own handlers, then the promotion's.
        {"GAME.adds.moxel.flag",
         {"link " + s.OTHER_GAME_STORE_URL, "sound gamebuttons", "link " + store, "sound gamebuttons"}},
        {"GAME.moregames", {"link " + store, "sound gamebuttons"}},
        // The click, then the views of the game services, signing in first.
        {"GAME.extra.achievements", {"sound gamebuttons", "games sign-in", "games show-achievements"}},
        {"GAME.extra.highscorebtn", {"sound gamebuttons", "games sign-in"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tapDoes(g, c.path), c.does) << c.path;
}

TEST(Wiring, TheAnswerIsTakenFirstOnlyOnTheScreensFirstQuestion) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.TUTORIAL.tut1.close_tutorial1");
    g.tap("GAME.TUTORIAL.tut2.close_tutorial2");
    g.tap("GAME.TUTORIAL.tut3.close_tutorial3");
    // The tutorial's answer (an animal of no achievement): the streak is sent before the click is heard.
    EXPECT_EQ(tapDoes(g, "GAME.variante.varianta_corecta"), (Names{"games submit", "sound gamebuttons"}));
    g.advance(1100ms);
    // The last panel reads the animal's name aloud, then clicks.
    EXPECT_EQ(tapDoes(g, "GAME.TUTORIAL.tut5.close_tutorial5"),
              (Names{"speak " + g.w().catalogue->tutorial.correctName, "sound gamebuttons"}));
    g.advance(3600ms);
    g.next();
    // Next attaches the answer anew, after the click, the shuffle and the layout's draw.
    for (int level = 1; level <= 2; ++level) {
        EXPECT_EQ(tapDoes(g, "GAME.variante.varianta_corecta"),
                  (Names{"sound gamebuttons", "games unlock", "games submit"}))
            << "level " << level;
        g.advance(4200ms);
        g.next();
    }
}

TEST(Wiring, TheClickOfNextIsHeardBeforeTheInterstitialIsAskedFor) {
    Game g(freshDir("a"));
    g.toLevel1();
    for (int level = 1; level < 7; ++level) g.playLevel();
    g.answerRight();
    ASSERT_EQ(g.num("gamelevel"), 8);
    EXPECT_EQ(tapDoes(g, "GAME.greatJob.next_photo"), (Names{"sound gamebuttons", "ad request-interstitial"}));
}

TEST(Wiring, RestartStopsTheSoundsBeforeItsClickIsHeard) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.FIRST_FRAME");
    const Names done = tapDoes(g, "GAME.tryagain.try_yes");
    const auto stopped = std::find(done.begin(), done.end(), "sound-stop-all");
    const auto click = std::find(done.begin(), done.end(), "sound gamebuttons");
    ASSERT_NE(stopped, done.end());
    ASSERT_NE(click, done.end());
    EXPECT_LT(stopped, click);
    EXPECT_EQ(std::count(done.begin(), done.end(), "sound gamebuttons"), 1);
}

TEST(Wiring, EachEntryRebuildsTheScreenWithOneCopyOfEachHandler) {
    Game g(freshDir("a"));
    g.enterGame();
    rt::ClipPtr first = g.at("GAME");
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    g.tap("Titlescreen.play_btn");
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    EXPECT_NE(g.at("GAME"), first);
    EXPECT_FALSE(g.shown("GAME.TUTORIAL"));
    EXPECT_EQ(tapDoes(g, "GAME.extra.tweeter_button"),
              (Names{"sound gamebuttons", "link " + g.root().sharing.shareLinkTwitter()}));
    EXPECT_EQ(tapDoes(g, "GAME.moregames"), (Names{"link " + settingsOf(g).MAKER_STORE_URL, "sound gamebuttons"}));
    EXPECT_EQ(tapDoes(g, "GAME.stichere.sticker5"), (Names{"sound stickersound"}));
    // The first question of this visit: the answer, the animal's achievement and the streak, then the click.
    EXPECT_EQ(tapDoes(g, "GAME.variante.varianta_corecta"),
              (Names{"games unlock", "games submit", "sound gamebuttons"}));
}

TEST(Wiring, TheScreenEntersWithItsPanelsHiddenAndTheTutorialOnItsFirstPanel) {
    Game g(freshDir("a"));
    g.enterGame();
    for (const char* hidden : {"GAME.greatJob", "GAME.info_help", "GAME.review", "GAME.tryagain", "GAME.tryagainend",
                               "GAME.hinturi", "GAME.answers.correct", "GAME.answers.wrong", "GAME.TUTORIAL.tut2",
                               "GAME.TUTORIAL.tut5", "GAME.TUTORIAL.tut1.hint1"})
        EXPECT_FALSE(g.shown(hidden)) << hidden;
    EXPECT_FALSE(g.at("GAME.greatJob.next_photo")->visible());
    for (const char* shown : {"GAME.poze", "GAME.variante", "GAME.TUTORIAL.tut1", "GAME.extra.hint_info",
                              "GAME.stichere.sticker14", "GAME.FIRST_FRAME", "GAME.adds.moxel.flag"})
        EXPECT_TRUE(g.shown(shown)) << shown;
    EXPECT_EQ(g.frame("GAME.poze"), 1);
    EXPECT_EQ(g.text("GAME.variante.varianta_corecta.varianta4"), g.w().catalogue->tutorial.correctName);
    EXPECT_EQ(g.text("GAME.hinturi"), g.w().catalogue->tutorial.fact);
    EXPECT_FALSE(g.at("GAME.variante.varianta_corecta.varianta4")->mouseEnabled);
}

TEST(Wiring, ATapOnAnAnswersLabelIsATapOnItsButtonAndHoverMovesTheButton) {
    Game g(freshDir("a"));
    g.enterGame();
    rt::ClipPtr button = g.at("GAME.variante.varianta_gresita2");
    rt::Point onLabel = button->localToGlobal({100, 33});
    EXPECT_EQ(g.w().stage.hitTest(onLabel), button);
    g.w().stage.pointerMove(onLabel);
    EXPECT_EQ(button->currentFrame(), 2);
    EXPECT_EQ(g.frame("GAME.variante.varianta_gresita2.varianta2"), 1);
    g.w().stage.pointerMove({5, 795});
    EXPECT_EQ(button->currentFrame(), 1);
    g.mark();
    g.w().stage.pointerDown(onLabel);
    g.w().stage.pointerUp(onLabel);
    EXPECT_EQ(g.num("varianta_gresita_apasata2"), 2);
}

}  // namespace
