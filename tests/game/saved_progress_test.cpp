// The game state's first values and the saved progress store.
#include <algorithm>
#include <set>

#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;
using tob::RootScreen;

using namespace std::chrono_literals;
namespace {

TEST(SavedProgress, TheFirstRunWritesAllSixKeysWithTheirDefaults) {
    Game g(freshDir("a"));
    EXPECT_TRUE(g.disk().empty());
    g.toTitle();
    auto d = g.disk();
    EXPECT_EQ(d.size(), 6u);
    std::vector<double> full;
    for (int i = 1; i <= 200; ++i) full.push_back(i);
    EXPECT_EQ(g.diskList("storedmyArray"), full);
    for (auto [key, value] : {std::pair{"storedLevel", 0.0},
                              {"storedREALscore", 0.0},
                              {"storedfinal_score", 0.0},
                              {"storedrategamenow", 1.0},
                              {"storedrandomGen", 0.0}})
        EXPECT_EQ(g.diskNumber(key), value) << key;
    EXPECT_EQ(g.num("gamelevel"), 0);
    EXPECT_EQ(g.num("randomGen"), 0);
}

TEST(SavedProgress, FieldsHaveTheirTypesAndFirstValues) {
    Game g(freshDir("a"));
    EXPECT_EQ(*g.root().fieldAsJson("Interstitial_variabila"), "null");  // a number not set yet
    EXPECT_EQ(*g.root().fieldAsJson("gamelevel"), "null");
    g.toTitle();
    const std::pair<const char*, const char*> firsts[] = {{"backNumber", "0"},
                                                          {"signInNUMBER", "1"},
                                                          {"adScaleFactor", "1"},
                                                          {"gamelevel", "0"},
                                                          {"ghiciteConsecutiv", "0"},
                                                          {"REALscore", "0"},
                                                          {"score", "10"},
                                                          {"score_hint", "50"},
                                                          {"score_google", "50"},
                                                          {"hint_apasat", "1"},
                                                          {"rategamenow", "1"},
                                                          {"levelscore", "0"},
                                                          {"totalScore", "0"},
                                                          {"score_stickere", "280"},
                                                          {"final_score", "0"},
                                                          {"randomNum", "0"},
                                                          {"PUBLISHER_ID", "\"tobrenna-house-publisher\""},
                                                          {"game_buttons", "\"gamebuttons\""},
                                                          {"wind", "\"winds\""},
                                                          {"_timer", "null"},
                                                          {"cookie", "\"tobrenna-\""}};
    for (auto [field, value] : firsts) EXPECT_EQ(*g.root().fieldAsJson(field), value) << field;
    EXPECT_EQ(g.root().fieldNames().size(), 49u);
    for (const auto& n : g.root().fieldNames()) EXPECT_TRUE(g.root().fieldAsJson(n)) << n;
}

TEST(SavedProgress, IntFieldsDropFractionsAndWrap) {
    tob::Int32 v;
    const std::pair<double, int> cases[] = {
        {2.9, 2},         {-2.9, -2}, {2147483648.0, -2147483648}, {4294967297.0, 1}, {-2147483649.0, 2147483647},
        {std::nan(""), 0}};
    for (auto [in, out] : cases) {
        v = in;
        EXPECT_EQ(v.value(), out) << in;
    }
}

TEST(SavedProgress, WrongTypesAndOutOfRangeValuesCountAsAbsentWithALogLine) {
    const std::string dir = freshDir("a");
    std::filesystem::create_directories(dir);
    {
        std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
            << "storedLevel = 5\nstoredmyArray = 7\nstoredREALscore = 12.5\nstoredrategamenow = 3\n"
               "storedrandomGen = 250\nstoredfinal_score = 900\n# end\n";
    }
    Game g(dir);
    g.toTitle();
    EXPECT_EQ(g.num("gamelevel"), 5);
    EXPECT_EQ(g.num("final_score"), 900);
    // The lost deck and drawn question are rebuilt for a game at level 5.
    EXPECT_EQ(g.root().deck.myArray.size(), 195u);
    EXPECT_NE(g.num("randomGen"), 0);
    EXPECT_EQ(g.num("REALscore"), 0);
    EXPECT_EQ(g.num("rategamenow"), 1);
    int lines = 0;
    for (auto& l : g.logsSince())
        if (l.rfind("saved ", 0) == 0) ++lines;
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(g.diskList("storedmyArray").size(), 195u);  // rewritten, consistent with the level
    EXPECT_EQ(g.diskNumber("storedrategamenow"), 1);
}

TEST(SavedProgress, ADamagedStoreIsSetAsideAndTheGameStartsFresh) {
    const std::string dir = freshDir("a");
    std::filesystem::create_directories(dir);
    { std::ofstream(std::filesystem::path(dir) / "tobrenna-.store") << "storedLevel = 5\nstoredmy"; }
    Game g(dir);
    g.toTitle();
    EXPECT_EQ(g.num("gamelevel"), 0);
    bool asideFound = false;
    for (auto& e : std::filesystem::directory_iterator(dir))
        asideFound = asideFound || e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_TRUE(asideFound);
}

TEST(SavedProgress, ARelaunchAfterACorrectAnswerResumesAtTheNextLevelWithTheDrawnQuestion) {
    const std::string dir = freshDir("a");
    double drawn = 0;
    {
        Game g(dir);
        g.toLevel1();
        g.answerRight();  // level 1
        drawn = g.num("randomGen");
        EXPECT_EQ(g.diskNumber("storedLevel"), 2);
        EXPECT_EQ(g.diskNumber("storedrandomGen"), drawn);
    }
    Game g(dir, 99);
    g.enterGame();
    EXPECT_EQ(g.text("GAME.game_level"), "2");
    EXPECT_EQ(g.frame("GAME.poze"), drawn + 1);
    EXPECT_EQ(g.text("GAME.variante.varianta_corecta.varianta4"), g.w().catalogue->find(int(drawn))->correctName);
    auto deck = g.root().deck.myArray;
    EXPECT_EQ(std::count(deck.begin(), deck.end(), drawn), 0);
    EXPECT_EQ(deck.size(), 198u);
}

// The app ended in the second between a correct answer and its level's advance (the next
// question drawn and saved, the level not yet): the next launch makes the advance and plays
// the drawn question at the level the answer earned, with nothing to mend. So the level and
// the deck stay in step however often that happens, and every later save reads back as clean.
TEST(SavedProgress, LeavingWithin1000msOfACorrectAnswerResumesInStepWithNothingToMend) {
    const std::string dir = freshDir("a");
    auto copies = [&dir] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir))
            n += e.path().filename().string().find(".damaged-") != std::string::npos;
        return n;
    };
    auto mended = [](Game& g) {
        for (auto& l : g.logsSince())
            if (l.rfind("kept from the saved game", 0) == 0) return true;
        return false;
    };
    double drawn = 0;
    {
        Game g(dir);
        g.toLevel1();
        g.answerRight();
        g.next();  // level 2
        g.tap("GAME.variante.varianta_corecta");
        drawn = g.num("randomGen");
        g.advance(100ms);
    }
    for (int kill = 0; kill < 3; ++kill) {  // again and again, each time 100 ms after the answer
        Game g(dir, 7 + kill);
        g.enterGame();
        EXPECT_FALSE(mended(g)) << kill;
        EXPECT_EQ(copies(), 0) << kill;
        EXPECT_EQ(g.text("GAME.game_level"), std::to_string(3 + kill)) << kill;
        EXPECT_EQ(g.frame("GAME.poze"), drawn + 1) << kill;
        EXPECT_EQ(g.diskNumber("storedLevel"), 3 + kill) << kill;
        EXPECT_EQ(g.root().deck.myArray.size(), size_t(200 - (3 + kill))) << kill;
        g.tap("GAME.variante.varianta_corecta");
        drawn = g.num("randomGen");
        g.advance(100ms);
    }
    // And once the level's advance came: the next level, as always.
    {
        Game g(dir, 20);
        g.enterGame();
        g.tap("GAME.variante.varianta_corecta");
        drawn = g.num("randomGen");
        g.advance(4200ms);
    }
    Game g(dir, 21);
    g.enterGame();
    EXPECT_FALSE(mended(g));
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(g.text("GAME.game_level"), "7");
    EXPECT_EQ(g.frame("GAME.poze"), drawn + 1);
    EXPECT_EQ(g.root().deck.myArray.size(), 193u);
}

// The same after the answer to level 200: the game is over at the next launch.
TEST(SavedProgress, LeavingWithin1000msOfTheLastAnswerEndsTheGameAtTheNextLaunch) {
    const std::string dir = freshDir("a");
    std::filesystem::create_directories(dir);
    {
        std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
            << "storedLevel = 200\nstoredmyArray = []\nstoredREALscore = 51230\nstoredfinal_score = 0\n"
               "storedrategamenow = 1\nstoredrandomGen = 0\n# end\n";
    }
    Game g(dir);
    g.enterGame();
    EXPECT_EQ(g.num("gamelevel"), 201);
    EXPECT_TRUE(g.shown("GAME.tryagainend"));
    EXPECT_EQ(g.diskNumber("storedfinal_score"), 51230);
    for (auto& l : g.logsSince()) EXPECT_EQ(l.rfind("kept from the saved game", 0), std::string::npos) << l;
}

TEST(SavedProgress, BackOnThePreloaderAfterARestartBringsTheAbandonedGameBack) {
    Game g(freshDir("a"));
    g.toLevel1();
    g.answerRight();
    const double total = g.num("REALscore");
    g.next();
    g.tap("GAME.FIRST_FRAME");
    g.tap("GAME.tryagain.try_yes");
    EXPECT_EQ(g.num("gamelevel"), 1);
    g.tap("Titlescreen.play_btn");
    g.key();
    EXPECT_EQ(g.num("gamelevel"), 2);
    EXPECT_EQ(g.num("REALscore"), total);
}

// The deck 1..200 without the given questions, as the store writes it.
std::string deckWithout(std::initializer_list<int> out) {
    std::string s = "[";
    for (int q = 1; q <= 200; ++q)
        if (std::find(out.begin(), out.end(), q) == out.end()) s += (s.size() > 1 ? ", " : "") + std::to_string(q);
    return s + "]";
}

TEST(SavedProgress, TheKeysThatPlaceThePlayerAreCheckedTogether) {
    const std::string deck194 = deckWithout({3, 9, 40, 77, 120, 17});  // six drawn, 17 the one to play
    struct Case {
        const char* what;
        std::string deck, drawn, level, total;
        double wantLevel, wantTotal;
        size_t wantDeck;
        bool repaired;
    };
    const Case cases[] = {
        {"a game as the game saves it", deck194, "17", "6", "1680", 6, 1680, 194, false},
        {"saved between the answer and the level's advance: made now", deck194, "17", "5", "1680", 6, 1680, 194, false},
        {"the level lost: the deck tells it", deck194, "17", "-3", "1680", 6, 1680, 194, true},
        {"the level disagrees with the deck", deck194, "17", "0", "1680", 6, 1680, 194, true},
        {"the deck lost: rebuilt for the level", "7", "17", "6", "1680", 6, 1680, 194, true},
        {"the deck missing: rebuilt for the level", "", "17", "9", "1680", 9, 1680, 191, true},
        {"the drawn question lost: drawn again from the deck", deckWithout({3, 9, 40, 77, 120}), "999", "6", "1680", 6,
         1680, 194, true},
        {"the drawn question also in the deck", deckWithout({3, 9, 40, 77, 120}), "17", "6", "1680", 6, 1680, 194,
         true},
        {"a total without a game", deckWithout({}), "0", "0", "1680", 0, 0, 200, true},
    };
    for (const Case& c : cases) {
        const std::string dir = freshDir(std::to_string(&c - cases));
        std::filesystem::create_directories(dir);
        const std::string file = (c.deck.empty() ? std::string() : "storedmyArray = " + c.deck + "\n") +
                                 "storedrandomGen = " + c.drawn + "\nstoredLevel = " + c.level +
                                 "\nstoredREALscore = " + c.total +
                                 "\nstoredfinal_score = 0\nstoredrategamenow = 1\n# end\n";
        { std::ofstream(std::filesystem::path(dir) / "tobrenna-.store") << file; }
        Game g(dir);
        g.toTitle();
        EXPECT_EQ(g.num("gamelevel"), c.wantLevel) << c.what;
        EXPECT_EQ(g.num("REALscore"), c.wantTotal) << c.what;
        const auto& deck = g.root().deck.myArray;
        EXPECT_EQ(deck.size(), c.wantDeck) << c.what;
        const double drawn = g.num("randomGen");
        EXPECT_EQ(std::count(deck.begin(), deck.end(), drawn), 0) << c.what;
        EXPECT_EQ(std::set<double>(deck.begin(), deck.end()).size(), deck.size()) << c.what;
        if (c.wantLevel >= 1) {
            EXPECT_NE(drawn, 0) << c.what;
        }
        // What the game holds is what it saved.
        EXPECT_EQ(g.diskNumber("storedLevel"), c.wantLevel) << c.what;
        EXPECT_EQ(g.diskList("storedmyArray"), deck) << c.what;
        EXPECT_EQ(g.diskNumber("storedrandomGen"), drawn) << c.what;
        bool logged = false;
        for (auto& l : g.logsSince()) logged = logged || l.rfind("kept from the saved game", 0) == 0;
        EXPECT_EQ(logged, c.repaired) << c.what;
        int copies = 0;
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) {
                ++copies;
                std::ifstream in(e.path());
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file) << c.what;
            }
        EXPECT_EQ(copies, c.repaired ? 1 : 0) << c.what;
        if (c.wantLevel >= 1) {
            g.tap("Titlescreen.play_btn");
            g.advance(3700ms);
            g.tap("PRELOADER.closeAd");
            EXPECT_EQ(g.text("GAME.game_level"), tob::numberText(c.wantLevel)) << c.what;
            EXPECT_EQ(g.text("GAME.variante.varianta_corecta.varianta4"),
                      g.w().catalogue->find(int(drawn))->correctName)
                << c.what;
        }
    }
}

TEST(SavedProgress, AFailingDiskIsToldOnceOnScreenAndTheProgressIsWrittenOnceItCanBe) {
    const std::string dir = freshDir("a");
    Game g(dir);
    // A full disk: every write fails until it frees up.
    bool full = true;
    auto store = std::dynamic_pointer_cast<tob::FileStore>(g.w().stores->open("tobrenna-"));
    ASSERT_TRUE(store);
    store->writeFile = [&full](const std::string& path, const std::string& text, std::string* why) {
        if (!full) return tob::writeFileReplacing(path, text, why);
        *why = "No space left on device";
        return false;
    };
    g.toTitle();  // the first run's defaults are the first write
    rt::ClipPtr notice = g.w().savingNotice.clip();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(g.w().stage.root().contains(notice.get()));
    EXPECT_EQ(*notice->child("title")->text(), "Your progress is not being saved");
    g.tap("Titlescreen.play_btn");  // the notice lets taps through
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    g.playTutorial();
    g.next();
    g.answerRight();
    EXPECT_FALSE(g.w().stage.root().contains(notice.get()));  // a moment, then out of the way
    EXPECT_FALSE(g.w().savingNotice.clip());                  // and not shown again
    EXPECT_TRUE(g.disk().empty());
    int told = 0;
    for (auto& l : g.logsSince()) told += l.find("progress is not being saved") != std::string::npos;
    EXPECT_EQ(told, 1);
    // The disk frees up: the next handled event writes what the game holds.
    full = false;
    g.next();
    EXPECT_EQ(g.diskNumber("storedLevel"), 2);
    EXPECT_EQ(g.diskNumber("storedREALscore"), g.num("REALscore"));
    EXPECT_EQ(g.diskNumber("storedrandomGen"), g.num("randomGen"));
}

// A disk that keeps failing is tried again when there is something new to save and at a
// player's event, and otherwise only now and then: not at each of 60 display frames a second.
TEST(SavedProgress, AFailingDiskIsTriedAgainAtThePlayersEventsAndNowAndThenNotAtEveryFrame) {
    Game g(freshDir("a"));
    int tries = 0;
    bool diskFull = true;
    auto store = std::dynamic_pointer_cast<tob::FileStore>(g.w().stores->open("tobrenna-"));
    ASSERT_TRUE(store);
    store->writeFile = [&](const std::string& path, const std::string& text, std::string* why) {
        ++tries;
        if (!diskFull) return tob::writeFileReplacing(path, text, why);
        *why = "no space left on the device";
        return false;
    };
    g.toTitle();  // the first run's defaults are the first write: it fails
    ASSERT_GE(tries, 1);
    tries = 0;
    g.advance(60000ms);  // a minute on the title, 3600 display frames, nothing new to save
    EXPECT_LE(tries, 13) << "a failing disk tried at every display frame";
    EXPECT_GE(tries, 2);  // still tried now and then, so a disk that frees up is seen
    tries = 0;
    g.tap("Titlescreen.play_btn");  // a player's event: tried again at once
    EXPECT_EQ(tries, 1);
    g.advance(3700ms);
    g.tap("PRELOADER.closeAd");
    g.tap("GAME.TUTORIAL.tut1.close_tutorial1");
    g.tap("GAME.TUTORIAL.tut2.close_tutorial2");
    g.tap("GAME.TUTORIAL.tut3.close_tutorial3");
    g.tap("GAME.variante.varianta_corecta");
    tries = 0;
    g.advance(1100ms);  // 66 display frames, and the level's advance 1000 ms on commits: tried then
    EXPECT_EQ(tries, 1);
    int told = 0;
    for (auto& l : g.logsSince()) told += l.find("progress is not being saved") != std::string::npos;
    EXPECT_EQ(told, 1);
    // The disk frees up: what the game holds is written within seconds, with no event of the player's.
    diskFull = false;
    g.advance(6000ms);
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(g.diskNumber("storedLevel"), 1);  // the tutorial answered
    EXPECT_EQ(g.diskList("storedmyArray"), g.root().deck.myArray);
}

}  // namespace
