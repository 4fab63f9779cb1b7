// Keyboard play: each key reaches the control a tap could reach on the screen that shows,
// through the same handlers in the same order, and nothing a finger could not reach.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "driver/script_driver.h"
#include "game_fixture.h"
#include "shell/keyboard_play.h"

using namespace std::chrono_literals;
namespace {

using gamefix::Game;
using tob::Key;

struct KeyCase {
    const char* name;
    std::function<void(Game&)> setUp;
    Key key;
    const char* reaches;  // the control's path, or empty when the key must reach nothing
};

void toLevel1(Game& g) { g.toLevel1(); }
void underResultPanel(Game& g) {
    g.toLevel1();
    g.tap("GAME.variante.varianta_corecta");
    g.advance(700ms);  // the result panel is up, its Next button not yet
}
void resultWithNext(Game& g) {
    underResultPanel(g);
    g.advance(3600ms);
}
void helpOpen(Game& g) {
    g.toLevel1();
    g.tap("GAME.extra.help_info");
}
void quitDialogOpen(Game& g) {
    g.toLevel1();
    g.key(Key::Back);
}
void restartAsked(Game& g) {
    g.toLevel1();
    g.tap("GAME.FIRST_FRAME");
}
void preloaderReady(Game& g) {
    g.toPreloader();
    g.advance(3700ms);
}

// The answers' slots at level 1 are read left to right, then the next row.
std::string slotPath(Game& g, int slot) {
    auto slots = g.root().keyboard().answerSlots();
    return slots.size() > size_t(slot) ? slots[slot]->path().substr(std::string("RootScreen.").size()) : "";
}

class KeyReach : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyReach, ReachesWhatATapCouldAndNothingElse) {
    const KeyCase& c = GetParam();
    Game g(gamefix::freshDir(c.name));
    c.setUp(g);
    g.key(c.key);
    EXPECT_EQ(g.root().keyboard().lastReached(), c.reaches) << g.root().keyboard().lastMiss();
    if (std::string(c.reaches).empty()) {
        EXPECT_NE(g.root().keyboard().lastMiss(), "");
    }
}

const KeyCase kKeyCases[] = {
    {"title_enter", [](Game& g) { g.toTitle(); }, Key::Enter, "Titlescreen.play_btn"},
    {"title_space", [](Game& g) { g.toTitle(); }, Key::Space, "Titlescreen.play_btn"},
    {"title_answer", [](Game& g) { g.toTitle(); }, Key::Slot1, ""},
    {"title_hint", [](Game& g) { g.toTitle(); }, Key::Hint, ""},
    {"preloader_early_enter", [](Game& g) { g.toPreloader(); }, Key::Enter, ""},  // Close not shown yet
    {"preloader_enter", preloaderReady, Key::Enter, "PRELOADER.closeAd"},
    {"tutorial_enter", [](Game& g) { g.enterGame(); }, Key::Enter, "GAME.TUTORIAL.tut1.close_tutorial1"},
    {"level1_hint", toLevel1, Key::Hint, "GAME.extra.hint_info"},
    {"level1_enter", toLevel1, Key::Enter, ""},  // a question has no primary button
    {"result_answer1", underResultPanel, Key::Slot1, ""},
    {"result_answer4", underResultPanel, Key::Slot4, ""},
    {"result_hint", underResultPanel, Key::Hint, ""},
    {"result_enter_early", underResultPanel, Key::Enter, ""},
    {"result_enter", resultWithNext, Key::Enter, "GAME.greatJob.next_photo"},
    {"help_enter", helpOpen, Key::Enter, "GAME.info_help.back_help"},
    {"help_answer", helpOpen, Key::Slot2, ""},
    {"help_hint", helpOpen, Key::Hint, ""},
    {"quit_enter", quitDialogOpen, Key::Enter, "confirmQuit_mc.noBtn_mc"},
    {"quit_answer", quitDialogOpen, Key::Slot3, ""},
    {"restart_enter", restartAsked, Key::Enter, "GAME.tryagain.try_no"},
    {"restart_answer", restartAsked, Key::Slot1, ""},
};

INSTANTIATE_TEST_SUITE_P(Keyboard, KeyReach, ::testing::ValuesIn(kKeyCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Keyboard, NoKeyIsTheGamesBeforeTheTitleScreen) {
    Game g(gamefix::freshDir("splash"));
    g.mark();
    for (Key k : {Key::Enter, Key::Space, Key::Tab, Key::Slot1}) EXPECT_FALSE(g.w().lifecycle.sendKey(k));
    EXPECT_EQ(g.root().keyboard().lastReached(), "");
    EXPECT_TRUE(g.since().empty());
}

TEST(Keyboard, NumberKeysAnswerTheSlotsInReadingOrder) {
    Game g(gamefix::freshDir("slots"));
    g.toLevel1();
    auto slots = g.root().keyboard().answerSlots();
    ASSERT_EQ(slots.size(), 4u);
    for (size_t i = 1; i < slots.size(); ++i) {
        const rt::Rect a = rt::Stage::stageBounds(*slots[i - 1]), b = rt::Stage::stageBounds(*slots[i]);
        EXPECT_TRUE(a.y < b.y - 1 || (std::abs(a.y - b.y) <= 1 && a.x < b.x)) << i;
    }
    for (int i = 0; i < 4; ++i) {
        Game h(gamefix::freshDir("slot" + std::to_string(i)));
        h.toLevel1();
        h.key(Key(int(Key::Slot1) + i));
        EXPECT_EQ(h.root().keyboard().lastReached(), slotPath(h, i));
    }
}

// The same game twice: a key on one, a tap on the same control on the other. Every sound,
// service call and field afterwards must be the same.
void expectSameAsTap(const std::string& tag, const std::function<void(Game&)>& setUp, Key key) {
    Game byKey(gamefix::freshDir(tag + "-key")), byTap(gamefix::freshDir(tag + "-tap"));
    setUp(byKey);
    setUp(byTap);
    byKey.mark();
    byTap.mark();
    byKey.key(key);
    const std::string reached = byKey.root().keyboard().lastReached();
    ASSERT_NE(reached, "");
    byTap.tap(reached);
    byKey.advance(5000ms);
    byTap.advance(5000ms);
    auto kindsAndOps = [](const Game& g) {
        std::vector<std::string> out;
        for (const auto& h : g.since())
            if (h.kind != "log") out.push_back(h.kind + ":" + h.op);
        return out;
    };
    EXPECT_EQ(kindsAndOps(byKey), kindsAndOps(byTap)) << reached;
    for (const std::string& f : byKey.root().fieldNames())
        EXPECT_EQ(byKey.root().fieldAsJson(f), byTap.root().fieldAsJson(f)) << reached << " " << f;
}

TEST(Keyboard, AKeyRunsTheTapsHandlersInTheirOrder) {
    expectSameAsTap("right", toLevel1, Key::Slot1);
    expectSameAsTap("slot4", toLevel1, Key::Slot4);
    expectSameAsTap("hint", toLevel1, Key::Hint);
    expectSameAsTap("next", resultWithNext, Key::Enter);
    expectSameAsTap(
        "play", [](Game& g) { g.toTitle(); }, Key::Enter);
}

TEST(Keyboard, AKeyUnderThePanelChangesNothing) {
    Game g(gamefix::freshDir("under"));
    underResultPanel(g);
    g.mark();
    const double level = g.num("gamelevel");
    for (Key k : {Key::Slot1, Key::Slot2, Key::Slot3, Key::Slot4, Key::Hint}) g.key(k);
    g.advance(100ms);
    EXPECT_TRUE(g.soundsSince().empty());
    EXPECT_EQ(g.num("gamelevel"), level);
    EXPECT_NE(g.root().keyboard().lastMiss().find("covered by GAME.greatJob"), std::string::npos)
        << g.root().keyboard().lastMiss();
}

TEST(Keyboard, TabWalksTheReachableControlsAndEnterPressesTheFocusedOne) {
    Game g(gamefix::freshDir("tab"));
    g.toLevel1();
    const auto order = g.root().keyboard().focusOrder();
    ASSERT_GT(order.size(), 30u);  // the tool bar, 28 stickers, 4 answers, the promotion, ...
    for (const auto& c : order) EXPECT_EQ(g.w().stage.whyNotReachable(c.get()), "") << c->path();
    // The restart button, top left, comes first; the right answer is among them.
    EXPECT_EQ(order.front()->name, "FIRST_FRAME");
    g.key(Key::Tab);
    EXPECT_EQ(g.root().keyboard().focused(), order.front());
    ASSERT_TRUE(g.root().keyboard().ring());
    EXPECT_TRUE(g.w().stage.root().contains(g.root().keyboard().ring().get()));
    g.key(Key::ShiftTab);
    EXPECT_EQ(g.root().keyboard().focused(), order.back());
    g.key(Key::Tab);
    g.key(Key::Enter);  // the restart button: its panel opens
    EXPECT_TRUE(g.shown("GAME.tryagain"));
    // The ring went with the control it was on, once the panel covered it.
    g.advance(20ms);
    EXPECT_FALSE(g.root().keyboard().focused());
    EXPECT_FALSE(g.w().stage.root().contains(g.root().keyboard().ring().get()));
}

TEST(Keyboard, TheRingTakesNoTaps) {
    Game g(gamefix::freshDir("ring"));
    g.toTitle();
    g.key(Key::Tab);
    auto focused = g.root().keyboard().focused();
    ASSERT_TRUE(focused);
    const rt::Rect b = rt::Stage::stageBounds(*focused);
    // On the ring's edge and inside it, a finger still lands on what is under it.
    for (rt::Point p : {rt::Point{b.x - 6, b.y - 6}, rt::Point{b.x + b.w / 2, b.y + b.h / 2}}) {
        auto hit = g.w().stage.hitTest(p);
        EXPECT_FALSE(hit && g.root().keyboard().ring()->contains(hit.get()));
    }
}

TEST(Keyboard, TheDriverPressesKeysByNameAndTellsWhatTheyReached) {
    Game g(gamefix::freshDir("driver"));
    std::ostringstream out;
    tob::ScriptDriver d(g.w(), out);
    d.runLine("advance 700");
    d.runLine("key 1");
    d.runLine("key enter");
    d.runLine("key sideways");
    const std::string s = out.str();
    EXPECT_NE(s.find(R"("type":"key","key":"1","reached":null,"why":"no answers show")"), std::string::npos) << s;
    EXPECT_NE(s.find(R"("type":"key","key":"enter","reached":"Titlescreen.play_btn")"), std::string::npos) << s;
    EXPECT_NE(s.find("key needs one of: back, escape, other, 1, 2, 3, 4, h, enter, space, tab, shift-tab"),
              std::string::npos)
        << s;
    EXPECT_EQ(g.root().clip().currentLabel(), "PRELOADER");
}

}  // namespace
