// The game screen's objects at entry and the order of the handlers on each control.
#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;
using Names = std::vector<std::string>;

namespace {

Names taps(Game& g, const std::string& path) { return g.at(path)->listenerNames(rt::ev::Click); }

const std::vector<std::pair<std::string, Names>> kTapOrders = {
    {"GAME.variante.varianta_corecta", {"variante", "gamecorrectbutton", "shufflearray", "randomNumEvent"}},
    {"GAME.variante.varianta_gresita1", {"variante_gresiteunu", "gamewrongbutton"}},
    {"GAME.variante.varianta_gresita2", {"variante_gresitedoi", "gamewrongbutton"}},
    {"GAME.variante.varianta_gresita3", {"variante_gresitetrei", "gamewrongbutton"}},
    {"GAME.extra.hint_info", {"arata_hintul", "gameclickbutton"}},
    {"GAME.stichere.sticker1", {"dispare"}},
    {"GAME.stichere.sticker28", {"dispare"}},
    {"GAME.greatJob.next_photo", {"gameclickbutton", "nextF"}},
    {"GAME.FIRST_FRAME", {"go_to_first_frame", "camera_shutter"}},
    {"GAME.tryagain.try_yes", {"tryyes", "gameclickbutton"}},
    {"GAME.tryagain.try_no", {"tryno", "gameclickbutton"}},
    {"GAME.tryagainend.try_again", {"tryyes", "gameclickbutton"}},
    {"GAME.extra.help_info", {"gameclickbutton", "duteinhelp"}},
    {"GAME.info_help.back_help", {"gameclickbutton", "iesidinhelp"}},
    {"GAME.extra.tweeter_button", {"gameclickbutton", "tweeter"}},
    {"GAME.extra.facebook_button", {"gameclickbutton", "facebook"}},
    {"GAME.extra.google_button", {"gameclickbutton", "google"}},
    {"GAME.review.now", {"gameclickbutton", "ratenow"}},
    {"GAME.review.later", {"gameclickbutton", "ratelater"}},
    {"GAME.review.likepage", {"likefbpage", "gameclickbutton"}},
    {"GAME.adds.moxel", {"gotocapital", "gameclickbutton"}},
    {"GAME.adds.moxel.flag", {"gotoflag", "gameclickbutton"}},
    {"GAME.moregames", {"gomoregames", "gameclickbutton"}},
    {"GAME.extra.highscorebtn", {"gameclickbutton", "gotoLeaderboards"}},
    {"GAME.extra.achievements", {"gameclickbutton", "gotoachievements"}},
    {"GAME.TUTORIAL.tut1.close_tutorial1", {"click_close_tutorial1", "gameclickbutton"}},
    {"GAME.TUTORIAL.tut2.close_tutorial2", {"click_close_tutorial2", "gameclickbutton"}},
    {"GAME.TUTORIAL.tut3.close_tutorial3", {"click_close_tutorial3", "gameclickbutton"}},
    {"GAME.TUTORIAL.tut5.close_tutorial5", {"click_close_tutorial5", "gameclickbutton"}},
};

void expectTapOrders(Game& g, bool tutorial) {
    for (const auto& [path, expected] : kTapOrders) {
        ASSERT_TRUE(g.at(path)) << path;
        Names want = expected;
        if (!tutorial && path.find("close_tutorial") != std::string::npos) want = {"gameclickbutton"};
        EXPECT_EQ(taps(g, path), want) << path;
    }
}

TEST(Wiring, EveryControlRunsItsHandlersInTheOrderOfTheSetUp) {
    Game g(freshDir("a"));
    g.enterGame();
    expectTapOrders(g, true);
    EXPECT_EQ(g.root().clip().listenerNames(rt::ev::EnterFrame), (Names{"star", "star_highscore"}));
    EXPECT_EQ(g.at("GAME.variante")->listenerNames(rt::ev::MouseOver), (Names{"mouse_over_variante"}));
    EXPECT_EQ(g.at("GAME.extra.hint_info")->listenerNames(rt::ev::MouseOut), (Names{"out_idea_hint"}));
}

TEST(Wiring, AfterTheFirstCorrectAnswerTheAnswerHandlingRunsLast) {
    Game g(freshDir("a"));
    g.enterGame();
    g.playTutorial();
    EXPECT_EQ(taps(g, "GAME.variante.varianta_corecta"),
              (Names{"gamecorrectbutton", "shufflearray", "randomNumEvent"}));
    g.next();
    EXPECT_EQ(taps(g, "GAME.variante.varianta_corecta"),
              (Names{"gamecorrectbutton", "shufflearray", "randomNumEvent", "variante"}));
    g.answerRight();
    g.next();
    EXPECT_EQ(taps(g, "GAME.variante.varianta_corecta"),
              (Names{"gamecorrectbutton", "shufflearray", "randomNumEvent", "variante"}));
}

TEST(Wiring, EachEntryRebuildsTheScreenWithOneCopyOfEachHandler) {
    Game g(freshDir("a"));
    g.enterGame();
    rt::ClipPtr first = g.at("GAME");
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    g.tap("Titlescreen.play_btn");
    g.advance(3700);
    g.tap("PRELOADER.closeAd");
    EXPECT_NE(g.at("GAME"), first);
    expectTapOrders(g, false);
    EXPECT_FALSE(g.shown("GAME.TUTORIAL"));
}

TEST(Wiring, TheScreenEntersWithItsPanelsHiddenAndTheTutorialOnItsFirstPanel) {
    Game g(freshDir("a"));
    g.enterGame();
    for (const char* hidden : {"GAME.greatJob", "GAME.info_help", "GAME.review", "GAME.tryagain", "GAME.tryagainend",
                               "GAME.hinturi", "GAME.answers.correct", "GAME.answers.wrong", "GAME.TUTORIAL.tut2",
                               "GAME.TUTORIAL.tut5", "GAME.TUTORIAL.tut1.hint1"})
        EXPECT_FALSE(g.shown(hidden)) << hidden;
    EXPECT_FALSE(g.at("GAME.greatJob.next_photo")->visible);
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
