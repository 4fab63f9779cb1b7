// What the screens tell the player: the answer marks, the result panel at any score,
// the title's line on the saved game and the final total at the end.
#include <filesystem>
#include <fstream>
#include <functional>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

// A saved game at the given level with the given total (the deck holds what is left).
std::string savedGame(const std::string& dir, int level, int total, int finalScore = 0) {
    std::filesystem::create_directories(dir);
    std::string deck;
    for (int q = level + 1; q <= 200; ++q) deck += (deck.empty() ? "" : ", ") + std::to_string(q);
    const int drawn = level >= 1 && level <= 200 ? level : 0;
    std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
        << "storedLevel = " << level << "\nstoredmyArray = [" << deck << "]\nstoredREALscore = " << total
        << "\nstoredfinal_score = " << finalScore << "\nstoredrategamenow = 1\nstoredrandomGen = " << drawn
        << "\n# end\n";
    return dir;
}

// The mark's drawing on the stage, as a rectangle in stage coordinates.
rt::Rect onStage(const rt::Clip& c) {
    const rt::Rect b = c.bounds();
    if (b.empty()) return b;
    const rt::Point a = c.localToGlobal({b.x, b.y}), z = c.localToGlobal({b.x + b.w, b.y + b.h});
    return {std::min(a.x, z.x), std::min(a.y, z.y), std::abs(z.x - a.x), std::abs(z.y - a.y)};
}

TEST(AnswerMarks, PlayThenLeaveNothingOverTheNextPicture) {
    Game g(freshDir("a"));
    g.toLevel1();
    const rt::Rect picture = onStage(*g.at("GAME.poze"));
    const rt::Point middle{picture.x + picture.w / 2, picture.y + picture.h / 2};
    for (const char* path : {"GAME.answers.wrong", "GAME.answers.correct"}) {
        SCOPED_TRACE(path);
        g.tap(std::string(path) == "GAME.answers.wrong" ? "GAME.variante.varianta_gresita2"
                                                        : "GAME.variante.varianta_corecta");
        rt::ClipPtr mark = g.at(path);
        ASSERT_TRUE(g.shown(path));
        g.advance(200ms);
        const rt::Rect drawn = onStage(*mark);
        ASSERT_FALSE(drawn.empty()) << "the mark shows while it plays";
        EXPECT_FALSE(drawn.contains(middle)) << "the mark covers the middle of the animal";
        g.advance(2000ms);
        EXPECT_FALSE(mark->isPlaying());
        EXPECT_EQ(mark->currentFrame(), mark->totalFrames());
        EXPECT_TRUE(mark->bounds().empty()) << "the mark's last frame draws nothing";
    }
    // Nothing hides the marks during a visit: the next question starts under empty ones.
    g.advance(2000ms);
    g.next();
    EXPECT_TRUE(g.at("GAME.answers.correct")->bounds().empty());
    EXPECT_TRUE(g.at("GAME.answers.wrong")->bounds().empty());
}

TEST(AnswerMarks, TheRightAnswersMarkIsDrawnAboveAWrongOnes) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.tap("GAME.variante.varianta_gresita1");
    g.tap("GAME.variante.varianta_corecta");
    const auto& marks = g.at("GAME.answers")->children();
    auto place = [&](const char* name) {
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i]->name == name) return int(i);
        return -1;
    };
    ASSERT_GE(place("wrong"), 0);
    EXPECT_GT(place("correct"), place("wrong"));  // later children are drawn on top
}

// The result panel's words that the game never writes: the same whatever the score.
std::map<std::string, std::string> fixedWords(Game& g) {
    std::map<std::string, std::string> out;
    for (const auto& c : g.at("GAME.greatJob")->children())
        if (c->text() && c->name != "ANIMALname_greatJob" && c->name != "gamelevel_GreatJob" &&
            c->name != "realscore_greatJob" && c->name != "text2_greatJob" && c->name != "text1_greatJob" &&
            c->name != "scor_level_greatJob")
            out[c->name] = *c->text();
    return out;
}

TEST(ResultPanel, ReadsTheSameAtTheWorstAndAPerfectScoreAndTheStarsTellTheDifference) {
    Game worst(freshDir("worst"));
    worst.toLevel1();
    for (int i = 1; i <= 28; ++i) worst.tap("GAME.stichere.sticker" + std::to_string(i));
    worst.tap("GAME.extra.hint_info");
    for (int i = 1; i <= 3; ++i) worst.tap("GAME.variante.varianta_gresita" + std::to_string(i));
    worst.advance(5100ms);
    worst.answerRight();
    ASSERT_EQ(worst.num("levelscore"), -200);
    worst.advance(3000ms);
    EXPECT_FALSE(worst.at("GAME.greatJob.stars")->isPlaying());
    EXPECT_EQ(worst.frame("GAME.greatJob.stars"), 1);

    Game best(freshDir("best"));
    best.toLevel1();
    for (int i = 0; i < 3; ++i)
        best.tap(i == 0   ? "GAME.extra.tweeter_button"
                 : i == 1 ? "GAME.extra.facebook_button"
                          : "GAME.extra.google_button");
    best.answerRight();
    ASSERT_EQ(best.num("levelscore"), 480);
    best.advance(3000ms);
    EXPECT_EQ(best.frame("GAME.greatJob.stars"), 49);

    EXPECT_FALSE(fixedWords(worst).empty());
    EXPECT_EQ(fixedWords(worst), fixedWords(best));
}

// Frame by frame, the star clip that a score earns no star on stays empty the whole time.
void expectEmptyStarsFor(Game& g, const std::string& path, double ms) {
    for (double t = 0; t < ms; t += 1000.0 / 60) {
        g.advance(rt::Duration(1000.0 / 60));
        ASSERT_EQ(g.frame(path), 1) << path << " after " << t << " ms";
    }
    EXPECT_FALSE(g.at(path)->isPlaying());
}

TEST(Stars, ALevelScoreThatEarnsNoStarNeverFillsTheRating) {
    for (bool hintAndWrongs : {false, true}) {  // a level score of 0, and of -200
        Game g(freshDir(hintAndWrongs ? "worst" : "zero"));
        g.toLevel1();
        for (int i = 1; i <= 28; ++i) g.tap("GAME.stichere.sticker" + std::to_string(i));
        if (hintAndWrongs) {
            g.tap("GAME.extra.hint_info");
            for (int i = 1; i <= 3; ++i) g.tap("GAME.variante.varianta_gresita" + std::to_string(i));
        }
        g.advance(5100ms);
        g.tap("GAME.variante.varianta_corecta");
        g.advance(650ms);
        ASSERT_TRUE(g.shown("GAME.greatJob"));
        ASSERT_EQ(g.num("levelscore"), hintAndWrongs ? -200 : 0);
        expectEmptyStarsFor(g, "GAME.greatJob.stars", 3000);
    }
}

TEST(Stars, ATotalThatEarnsNoStarLeavesTheMeterEmptyOnEnteringTheGame) {
    for (int total : {280, -300}) {
        Game g(savedGame(freshDir(std::to_string(total + 1000)), 5, total));
        g.enterGame();
        ASSERT_EQ(g.text("GAME.realscore"), std::to_string(total));
        expectEmptyStarsFor(g, "GAME.stars_highscore", 2500);
    }
    Game g(savedGame(freshDir("earned"), 5, 3000));  // a total that earns stars still fills up to them
    g.enterGame();
    g.advance(2500ms);
    EXPECT_EQ(g.frame("GAME.stars_highscore"), 4);
    EXPECT_FALSE(g.at("GAME.stars_highscore")->isPlaying());
}

TEST(TitleScreen, SaysWhereTheSavedGameStands) {
    struct Case {
        const char* name;
        int level, total, finalScore;
        std::string line;
    };
    const Case cases[] = {
        {"first run", 0, 0, 0, ""},
        {"in progress", 57, 3000, 0, "Continue at level 57 with 3000 points"},
        {"finished", 201, 51230, 51230, "Game finished with 51230 points.\nPlay shows your trophy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(savedGame(freshDir(c.name), c.level, c.total, c.finalScore));
        g.toTitle();
        EXPECT_EQ(g.text("Titlescreen.progress"), c.line);
    }
}

TEST(TitleScreen, AfterARestartSaysANewGameStarts) {
    Game g(savedGame(freshDir("a"), 57, 3000));
    g.enterGame();
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    EXPECT_EQ(g.text("Titlescreen.progress"), "A new game starts at level 1");
}

// The buttons of a screen (whatever takes a tap) that a banner lies over, even in part.
std::vector<std::string> buttonsUnder(Game& g, const rt::Clip& screen, const rt::Clip& banner) {
    const rt::Rect b = rt::Stage::stageBounds(banner);
    std::vector<std::string> under;
    std::function<void(const rt::Clip&)> visit = [&](const rt::Clip& c) {
        if ((c.buttonMode || !c.listenerNames(rt::ev::Click).empty()) && g.w().shown(c)) {
            const rt::Rect r = rt::Stage::stageBounds(c);
            if (r.x < b.x + b.w && b.x < r.x + r.w && r.y < b.y + b.h && b.y < r.y + r.h) under.push_back(c.path());
        }
        for (const auto& child : c.children()) visit(*child);
    };
    visit(screen);
    return under;
}

// The banners of the game screen and of the title screen (after a restart) lie over no
// button, at the sizes they take on a desktop and on phones held sideways.
TEST(Banners, LieOverNoButtonOfTheTitleOrTheGame) {
    // A banner's size follows the screen's density: 1, 1.52, 1.6 and 1.75 stage units a pixel.
    struct Case {
        tob::ScreenFacts screen;
        bool game;  // the game screen's banner is checked too
    };
    const Case cases[] = {{{160, 1280}, true}, {{160, 844}, true}, {{160, 800}, true}, {{280, 1280}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.dpi)) + " dpi, " + std::to_string(c.screen.resolutionX) + " px");
        Game g(freshDir("a"), 7, c.screen, std::nullopt, true);
        g.enterGame();
        ASSERT_TRUE(g.w().object("houseBanner"));
        if (c.game) {
            EXPECT_EQ(buttonsUnder(g, *g.at("GAME"), *g.w().object("houseBanner")), std::vector<std::string>{});
        }
        g.tap("GAME.FIRST_FRAME");
        g.tap("GAME.tryagain.try_yes");
        ASSERT_TRUE(g.w().object("houseBanner"));
        EXPECT_EQ(buttonsUnder(g, *g.at("Titlescreen"), *g.w().object("houseBanner")), std::vector<std::string>{});
    }
}

TEST(EndPanel, ShowsTheFinalTotal) {
    Game g(savedGame(freshDir("level200"), 200, 51230));
    g.enterGame();
    g.answerRight();
    const double total = g.num("REALscore");
    g.next();
    ASSERT_TRUE(g.shown("GAME.tryagainend"));
    EXPECT_EQ(g.diskNumber("storedREALscore"), total);
    EXPECT_EQ(g.text("GAME.tryagainend.final_total"), "Final total: " + std::to_string(int(total)) + " points");

    // A finished game kept in the store shows its stored total on entry.
    Game kept(savedGame(freshDir("kept"), 201, 40120));
    kept.enterGame();
    ASSERT_TRUE(kept.shown("GAME.tryagainend"));
    EXPECT_EQ(kept.text("GAME.tryagainend.final_total"), "Final total: 40120 points");
}

}  // namespace

namespace {

// Where a player's finger goes down on the object: the middle of what it draws.
rt::Point middleOf(Game& g, const std::string& path) {
    const rt::Rect r = onStage(*g.at(path));
    return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(PressedLook, EveryButtonOfTheGameLooksPressedUnderAFingerAndItsHandlersStayAsTheyWere) {
    Game g(freshDir("a"));
    g.toLevel1();
    for (const char* path : {"GAME.extra.hint_info", "GAME.variante.varianta_gresita1", "GAME.stichere.sticker9",
                             "GAME.FIRST_FRAME", "GAME.adds.moxel.flag"}) {
        SCOPED_TRACE(path);
        rt::ClipPtr c = g.at(path);
        const auto taps = c->listenerNames(rt::ev::Click);
        const rt::Point at = middleOf(g, path);
        g.w().stage.pointerDown(at);
        EXPECT_TRUE(c->pressedLook());
        g.w().stage.pointerMove({at.x + 2, at.y + 1});
        EXPECT_TRUE(c->pressedLook()) << "a finger that wobbles stays on the button";
        g.w().stage.pointerLeave();
        EXPECT_FALSE(c->pressedLook());
        EXPECT_EQ(c->listenerNames(rt::ev::Click), taps);
        g.w().stage.pointerUp({1279, 799});
        EXPECT_FALSE(c->pressedLook());
        if (g.shown("GAME.tryagain")) g.tap("GAME.tryagain.try_no");
    }
}

}  // namespace

namespace {

// What the help panel says about the streak is what a player meets: the first right
// answer that earns a streak bonus is the fourth in a row.
TEST(HelpPanel, TellsFromWhichRightAnswerInARowTheStreakBonusComes) {
    Game g(freshDir("a"));
    g.toLevel1();  // the tutorial's answer is the first right one in a row
    std::vector<std::string> bonus;
    for (int i = 0; i < 3; ++i) {
        g.answerRight();
        bonus.push_back(g.text("GAME.greatJob.bonus.bonus1"));
        g.next();
    }
    EXPECT_EQ(bonus, (std::vector<std::string>{"00", "00", "15"}));  // the 2nd, the 3rd, the 4th
    const std::string rule = g.text("GAME.info_help.rule5");
    EXPECT_NE(rule.find("4th"), std::string::npos) << rule;
}

}  // namespace
