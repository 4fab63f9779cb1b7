// The local stand-ins for the ad network and the game-services provider.
#include "standins/local_services.h"

#include <sys/stat.h>

#include "game_fixture.h"
#include "platform/virtual_sound.h"

using gamefix::freshDir;

using namespace std::chrono_literals;
namespace {

// Everything a LocalServices is built on, with real parts and recorders side by side. Members are
// destroyed in reverse order, so `frames` and `services` go before the loop, stage and stores
// declared above them; keep them last.
struct LocalServicesTest : ::testing::Test {
    std::string dir = freshDir("svc");
    tob::Settings settings;
    tob::Catalogue catalogue;
    rt::EventLoop loop;
    rt::Stage stage{loop, 1280, 800};
    rt::Library library;
    tob::Lifecycle lifecycle;
    tob::Recorder rec;
    tob::RecordingLog log{rec};
    tob::RecordingLinks links{rec, log};
    tob::FileStoreProvider stores{dir, [](const std::string&) {}};
    tob::VirtualSoundSystem sound{loop, rec, {}};
    // A fixed seed keeps each run the same.
    tob::RandomSource random{1};
    std::unique_ptr<tob::LocalServices> services;
    std::unique_ptr<rt::FrameClock> frames;

    // Separate from the fixture's construction so that a test can first change `settings` or put a
    // store file in `dir`. ads(), games() and tap() of their clips need it to have run.
    void start(tob::ScreenFacts screen = {160, 1280}) {
        catalogue = tob::loadCatalogue(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/catalogue.json");
        for (auto* f : {"services.json", "preloader.json", "game.json"})
            library.loadFile(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/screens/" + f);
        services = std::make_unique<tob::LocalServices>(bundle(screen), dir);
        // Frames are driven by the event loop, so time passes only when a test advances the loop.
        frames = std::make_unique<rt::FrameClock>(loop, 60, [this] { stage.frame(); });
    }
    // Made anew for each LocalServices, so a test can start a second one on the same directory to
    // stand for the next run of the game.
    tob::PlatformBundle bundle(tob::ScreenFacts screen) {
        return {loop, stage, library, lifecycle, screen, stores, sound, links, log, random, catalogue, settings};
    }
    // An unchecked cast, right only while the services under test hand out the house
    // implementations; `services` must not be null.
    tob::HouseAds& ads() { return static_cast<tob::HouseAds&>(services->ads()); }
    tob::LocalGames& games() { return static_cast<tob::LocalGames&>(services->games()); }
    void tap(rt::Clip* c) {
        // A failed ASSERT leaves only this helper, so the test itself carries on after it.
        ASSERT_TRUE(c);
        // The stage wants a shared pointer, so the clip must already be owned by one, as those
        // found on the stage are.
        stage.tap(c->shared_from_this());
    }
};

TEST_F(LocalServicesTest, HouseBannersTakeTheirKindsSizeAndAlignmentAndOpenTheStore) {
    start({320, 1280});  // 2 screen pixels per density-independent pixel
    struct Case {
        tob::BannerKind kind;
        tob::HAlign h;
        tob::VAlign v;
        double x, y, w;
    };
    // At 2 stage units a density-independent pixel each one is larger than the room the
    // screens leave it, and is drawn as large as that room takes.
    const Case cases[] = {
        {tob::BannerKind::Standard, tob::HAlign::Left, tob::VAlign::Top, 0, 0, 460},
        {tob::BannerKind::MediumRectangle, tob::HAlign::Right, tob::VAlign::Top, 740, 0, 540},
        {tob::BannerKind::MediumRectangle, tob::HAlign::Center, tob::VAlign::Center, 394, 148, 492}};
    for (const auto& c : cases) {
        ads().showBanner(c.kind, c.h, c.v);
        rt::ClipPtr b = ads().banner();
        ASSERT_TRUE(b);
        EXPECT_NEAR(b->x(), c.x, 1e-9);
        EXPECT_NEAR(b->y(), c.y, 1e-9);
        EXPECT_NEAR(b->width(), c.w, 1);               // the art keeps to the banner's size
        EXPECT_EQ(stage.root().children().back(), b);  // on top of the game
    }
    size_t onStage = 0;
    // Counts by name over the whole stage, because an earlier banner left behind would not show
    // through banner(), which gives only the current one.
    for (auto& ch : stage.root().children()) onStage += ch->name == "houseBanner";
    EXPECT_EQ(onStage, 1u);  // one banner at a time
    tap(ads().banner().get());
    // The tap must open exactly one link; the earlier showBanner calls must have opened none.
    ASSERT_EQ(rec.of("link").size(), 1u);
    EXPECT_EQ(rec.of("link")[0].args[0], settings.MAKER_STORE_URL);
    ads().removeBanner();
    EXPECT_FALSE(ads().banner());
}

// Each banner, on screens from a small phone to a tablet, held sideways or upright, and
// again after every turn: its kind's shape on the screen (the stage is stretched over
// it), as large as its kind's size or as its room takes, and within that room.
TEST_F(LocalServicesTest, HouseBannersFitTheirRoomOnEveryScreenAndAgainAfterATurn) {
    start();
    struct Kind {
        tob::BannerKind kind;
        tob::HAlign h;
        tob::VAlign v;
        double dpW, dpH;
    };
    const Kind kinds[] = {{tob::BannerKind::Standard, tob::HAlign::Left, tob::VAlign::Top, 320, 50},
                          {tob::BannerKind::Standard, tob::HAlign::Center, tob::VAlign::Top, 320, 50},
                          {tob::BannerKind::Leaderboard, tob::HAlign::Left, tob::VAlign::Top, 728, 90},
                          {tob::BannerKind::MediumRectangle, tob::HAlign::Right, tob::VAlign::Top, 300, 250},
                          {tob::BannerKind::MediumRectangle, tob::HAlign::Center, tob::VAlign::Center, 300, 250}};
    // Width and height in density-independent pixels, the unit of the kinds' sizes as well. The
    // list moves between sideways and upright, so each step is also a turn.
    const std::pair<double, double> screens[] = {{568, 320}, {667, 375}, {844, 390}, {915, 412}, {412, 915},
                                                 {1366, 1024}, {2133, 1333}, {320, 568}};
    for (const Kind& k : kinds) {
        ads().showBanner(k.kind, k.h, k.v);
        // The room is in stage units and does not depend on the screen, so it is looked up once
        // for each kind.
        const rt::Rect room = tob::HouseAds::bannerRoom(k.kind, k.h, k.v);
        for (const auto& [w, h] : screens) {
            SCOPED_TRACE(std::to_string(int(k.dpW)) + "x" + std::to_string(int(k.dpH)) + " on " +
                         std::to_string(int(w)) + "x" + std::to_string(int(h)));
            // The banner already on show has to refit itself here; showBanner is not called again
            // for the new screen.
            ads().screenChanged(w, h);
            const rt::Rect b = rt::Stage::stageBounds(*ads().banner());
            EXPECT_GE(b.x, room.x - 1e-6);
            EXPECT_GE(b.y, room.y - 1e-6);
            EXPECT_LE(b.x + b.w, room.x + room.w + 1e-6);
            EXPECT_LE(b.y + b.h, room.y + room.h + 1e-6);
            // The stage's 1280 by 800 units are stretched separately in each direction. On a 412
            // by 915 screen a unit is about 0.32 wide and 1.14 high, so a banner drawn in true
            // proportion on the stage would look squeezed; sizes are compared on the screen.
            const double onScreenW = b.w * w / 1280, onScreenH = b.h * h / 800;
            EXPECT_NEAR(onScreenW / onScreenH, k.dpW / k.dpH, 0.01) << "the kind's shape on the screen";
            // A banner may stop growing for two reasons only: it has reached its kind's size, or
            // it touches a limit of its room in one direction. Anything else is smaller than it
            // could be.
            const bool fullSize = std::abs(onScreenW - k.dpW) < 0.01;
            const bool roomFull = std::abs(b.w - room.w) < 0.01 || std::abs(b.h - room.h) < 0.01;
            EXPECT_TRUE(fullSize || roomFull) << "drawn at " << onScreenW << " x " << onScreenH;
        }
    }
}

TEST_F(LocalServicesTest, AnInterstitialLoadsCoversTheStageAndItsCloseButtonDismissesIt) {
    start();
    int dismissed = 0;
    ads().onScreenDismissed = [&] { ++dismissed; };
    ads().requestInterstitial("unit", true);
    // Stops one millisecond short, then goes one past, so the load time is held from both sides.
    loop.advance(tob::HouseAds::kInterstitialLoadsIn - 1ms);
    EXPECT_FALSE(ads().interstitial());
    loop.advance(2ms);
    ASSERT_TRUE(ads().interstitial());
    EXPECT_EQ(stage.hitTest({640, 700}) != nullptr, true);  // it covers the game
    tap(ads().interstitial()->child("closeBtn"));
    EXPECT_FALSE(ads().interstitial());
    EXPECT_EQ(dismissed, 1);
    ads().requestInterstitial("unit", true);
    loop.advance(tob::HouseAds::kInterstitialLoadsIn + 1ms);
    // sendKey returns true when something took the key. With the ad gone, the same key below
    // returns false and is left for the game.
    EXPECT_TRUE(lifecycle.sendKey(tob::Key::Back));  // Back closes it too, before the game sees the key
    EXPECT_FALSE(ads().interstitial());
    // Back and the close button must report the dismissal alike, once for each ad.
    EXPECT_EQ(dismissed, 2);
    EXPECT_FALSE(lifecycle.sendKey(tob::Key::Back));
}

TEST_F(LocalServicesTest, SwitchedOffAdsAreUnsupportedAndInterstitialRequestsFail) {
    // Set before start(), which builds the services from these settings.
    settings.ADS = "off";
    start();
    EXPECT_FALSE(ads().isSupported());
    // A banner is refused at once by an exception, while an interstitial request returns normally
    // and reports its failure through onFailedToReceive.
    EXPECT_THROW(ads().showBanner(tob::BannerKind::Standard, tob::HAlign::Left, tob::VAlign::Top), tob::AdError);
    std::string failure;
    ads().onFailedToReceive = [&](const std::string& e) { failure = e; };
    ads().requestInterstitial("unit", true);
    loop.advance(2000ms);
    EXPECT_FALSE(failure.empty());
    EXPECT_FALSE(ads().interstitial());
}

TEST_F(LocalServicesTest, SignInSucceedsAfterAShortDelayAndProgressIsKeptInItsOwnFile) {
    start();
    // A fixed time in seconds, so the stored entries and the dates shown can be compared exactly.
    games().clock = [] { return 1766448000LL; };  // 2025-12-23
    games().create();
    int signedIn = 0;
    games().onSignedIn = [&] { ++signedIn; };
    games().requestSignIn();
    loop.advance(tob::LocalGames::kSignInTakes + 1ms);
    EXPECT_EQ(signedIn, 1);
    // Index 4 in the settings is achievement number 5, the number that unlocked() reports below.
    // The repeat and the unknown id must leave no trace there.
    games().unlockAchievement(settings.ACHIEVEMENT_IDS[4]);
    games().unlockAchievement(settings.ACHIEVEMENT_IDS[4]);
    games().unlockAchievement("not-ours");
    // One game's running totals are one line, its best; a new game opens another.
    for (long long s : {300, 900, 100}) games().submitScore(settings.LEADERBOARD_TOTAL_ID, s);
    games().submitScore(settings.LEADERBOARD_STREAK_ID, 7);
    games().newGame();
    // Equal to the last score sent in the first game, but after newGame() it opens a line of its
    // own. The three games end at 900, 100 and 1200, the later 1100 not lowering the third.
    games().submitScore(settings.LEADERBOARD_TOTAL_ID, 100);
    games().newGame();
    games().newGame();  // a new game restarted before it scored is still one new game
    games().submitScore(settings.LEADERBOARD_TOTAL_ID, 1200);
    games().submitScore(settings.LEADERBOARD_TOTAL_ID, 1100);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "tobrenna-games.store"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "tobrenna-.store"));

    // The first services are still alive, so what this one reads was written as it happened and
    // not saved up for the end.
    tob::LocalServices again(bundle({160, 1280}), dir);
    auto& g2 = static_cast<tob::LocalGames&>(again.games());
    g2.create();
    EXPECT_EQ(g2.unlocked(), (std::vector<int>{5}));
    using Best = std::vector<std::pair<long long, long long>>;
    // Pairs of score and time, highest score first, whatever order the games were played in.
    EXPECT_EQ(g2.best(settings.LEADERBOARD_TOTAL_ID), (Best{{1200, 1766448000}, {900, 1766448000}, {100, 1766448000}}));
    EXPECT_EQ(g2.best(settings.LEADERBOARD_STREAK_ID), (Best{{7, 1766448000}}));
    // The next run goes on with the last game: a better total betters its line.
    g2.submitScore(settings.LEADERBOARD_TOTAL_ID, 1300);
    // 1300 replaces 1200 in its line, so there are still three lines.
    EXPECT_EQ(g2.best(settings.LEADERBOARD_TOTAL_ID).at(0).first, 1300);
    EXPECT_EQ(g2.best(settings.LEADERBOARD_TOTAL_ID).size(), 3u);

    g2.showLeaderboards();
    ASSERT_TRUE(g2.view());
    // 1766448000 is exactly midnight UTC, so the date shown has to be the UTC day; a local time
    // west of Greenwich would give the day before.
    EXPECT_NE(g2.view()->child("totals")->text()->find("900   2025-12-23"), std::string::npos);
    EXPECT_TRUE(lifecycle.sendKey(tob::Key::Back));  // Back closes the view before the game sees it
    EXPECT_FALSE(g2.view());
}

TEST_F(LocalServicesTest, UnusableEntriesOfTheGamesStoreAreRefusedOneByOne) {
    std::filesystem::create_directories(dir);
    {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before create() reads it.
        std::ofstream(std::filesystem::path(dir) / "tobrenna-games.store")
            << "unlocked = [5, 5, 0, 201, 2.5, nan, inf, -inf, 7]\n"
               "bestTotals = [900, 1766448000, 1e300, 1766448000, nan, 0, 100, -1e20, 50, 1766448000, 7]\n"
               "bestStreaks = 12\n# end\n";
    }
    start();
    games().create();
    // Only whole numbers from 1 to 200 are kept, and the doubled 5 counts once.
    EXPECT_EQ(games().unlocked(), (std::vector<int>{5, 7}));
    using Best = std::vector<std::pair<long long, long long>>;
    // The list is read in pairs of score and time. 900 and 50 have sound partners; 1e300, nan and
    // the time -1e20 spoil their pairs, and the final 7 has no partner. Such values must be tested
    // before they are turned into integers, where they would not fit.
    EXPECT_EQ(games().best(settings.LEADERBOARD_TOTAL_ID), (Best{{900, 1766448000}, {50, 1766448000}}));
    // `bestStreaks` holds a number where a list belongs, which leaves the board empty and does not
    // stop the other keys from loading.
    EXPECT_TRUE(games().best(settings.LEADERBOARD_STREAK_ID).empty());
    int refusals = 0;
    for (auto& h : rec.of("log")) refusals += h.args[0].find("refused") != std::string::npos;
    // Three messages, as many as there are damaged keys, though far more entries than that were
    // dropped.
    EXPECT_EQ(refusals, 3);
    games().showLeaderboards();
    ASSERT_TRUE(games().view());
    EXPECT_EQ(*games().view()->child("totals")->text(), "1.  900   2025-12-23\n2.  50   2025-12-23\n");
    EXPECT_EQ(*games().view()->child("streaks")->text(), "No scores yet");
    // What is written next keeps the good entries and only those.
    games().submitScore(settings.LEADERBOARD_STREAK_ID, 3);
    tob::LocalServices again(bundle({160, 1280}), dir);
    auto& g2 = static_cast<tob::LocalGames&>(again.games());
    g2.create();
    EXPECT_EQ(g2.unlocked(), (std::vector<int>{5, 7}));
    EXPECT_EQ(g2.best(settings.LEADERBOARD_TOTAL_ID).size(), 2u);
    EXPECT_EQ(g2.best(settings.LEADERBOARD_STREAK_ID).size(), 1u);
}

TEST_F(LocalServicesTest, AnUnlockAFullDiskHeldBackIsWrittenAtTheExit) {
    start();
    games().create();
    bool full = true;  // every write fails until the disk frees up
    ASSERT_TRUE(games().storeFile());
    // Replaces the store's way of writing. On failure it must fill `why` and return false; once
    // `full` is cleared it passes the call on to the real writer.
    games().storeFile()->writeFile = [&full](const std::string& path, const std::string& text, std::string* why) {
        if (!full) return tob::writeFileReplacing(path, text, why);
        *why = "No space left on device";
        return false;
    };
    games().unlockAchievement(settings.ACHIEVEMENT_IDS[9]);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir) / "tobrenna-games.store"));
    full = false;  // the disk frees up; then the game ends
    // Destroying the services gives the held-back unlock its last chance to be written. It must
    // happen inside the test, because the writer above refers to the local `full`, which would be
    // gone by the time the fixture is torn down.
    services.reset();
    tob::LocalServices again(bundle({160, 1280}), dir);
    auto& g2 = static_cast<tob::LocalGames&>(again.games());
    g2.create();
    EXPECT_EQ(g2.unlocked(), (std::vector<int>{10}));
}

TEST_F(LocalServicesTest, TheAlbumShowsAnsweredAnimalsAndQuestionMarksPageByPage) {
    start();
    games().create();
    games().unlockAchievement(settings.ACHIEVEMENT_IDS[0]);
    // Index 21 is animal 22. With 200 animals on 10 pages of 20, it is the second cell of the
    // second page, while animal 1 is the first cell of the first.
    games().unlockAchievement(settings.ACHIEVEMENT_IDS[21]);
    games().showAchievements();
    rt::ClipPtr v = games().view();
    ASSERT_TRUE(v);
    // Open at once with the names; the pictures follow a moment later.
    EXPECT_FALSE(v->find("cell1.pic")->visible());
    EXPECT_EQ(*v->find("cell1.name")->text(), catalogue.find(1)->correctName);
    // One step of the picture timer is enough for the first cell. Pictures come on the loop's
    // time, so none can appear before the loop is advanced.
    loop.advance(tob::LocalGames::kAlbumPicturesEvery + 1ms);
    EXPECT_TRUE(v->find("cell1.pic")->visible());
    EXPECT_EQ(v->find("cell1.pic")->currentFrame(), 2);
    EXPECT_EQ(*v->find("cell1.name")->text(), catalogue.find(1)->correctName);
    // An animal not yet answered stays without a picture and shows "?" even after the timer has
    // run.
    EXPECT_FALSE(v->find("cell2.pic")->visible());
    EXPECT_EQ(*v->find("cell2.name")->text(), "?");
    EXPECT_FALSE(v->child("prevBtn")->visible());  // no page before the first
    tap(v->child("nextBtn"));
    // Read straight after the tap, without advancing the loop: a page's names change at once.
    EXPECT_EQ(*v->find("cell2.name")->text(), catalogue.find(22)->correctName);
    EXPECT_NE(v->child("pageText")->text()->find("2 of 200 found"), std::string::npos);
    EXPECT_TRUE(v->child("prevBtn")->visible());
    // The tap above already led to page 2, so eight more reach page 10.
    for (int page = 3; page <= 10; ++page) tap(v->child("nextBtn"));
    EXPECT_NE(v->child("pageText")->text()->find("Page 10 of 10"), std::string::npos);
    EXPECT_FALSE(v->child("nextBtn")->visible());  // nor after the last
    tap(v->child("prevBtn"));
    EXPECT_TRUE(v->child("nextBtn")->visible());
    tap(v->child("closeBtn"));
    EXPECT_FALSE(games().view());
}

TEST_F(LocalServicesTest, BothViewsCloseWithBackAsTheGamesOwnPanelsDo) {
    start();
    games().create();
    // Builds the game's own back button from the loaded screens and compares labels with it, so
    // the views have to follow if the game's wording changes.
    const rt::ClipPtr gameBack = rt::Clip::create("b", &library.get("BackButton"), &library);
    // Pointers to members, so both views go through the same checks; the first must be fully
    // closed before the second opens.
    for (auto open : {&tob::LocalGames::showLeaderboards, &tob::LocalGames::showAchievements}) {
        (games().*open)();
        ASSERT_TRUE(games().view());
        EXPECT_EQ(*games().view()->find("closeBtn.label")->text(), *gameBack->child("label")->text());
        EXPECT_TRUE(lifecycle.sendKey(tob::Key::Back));  // the phone's Back key closes it too
        EXPECT_FALSE(games().view());
    }
}

TEST(Settings, DefaultsAreValidAndAFileChangesThem) {
    EXPECT_NO_THROW(tob::Settings{}.validate());
    // The address contains an "=" of its own, so the line has to be split at the first one only.
    // "t" is the name used for the file in messages.
    tob::Settings s =
        tob::Settings::parse("# deployment\nMAKER_STORE_URL = https://example.org/maker?x=1\nADS = off\n", "t");
    EXPECT_EQ(s.MAKER_STORE_URL, "https://example.org/maker?x=1");
    EXPECT_EQ(s.ADS, "off");
    // A setting the file leaves out keeps its default.
    EXPECT_EQ(s.PUBLISHER_ID, tob::Settings{}.PUBLISHER_ID);
}

TEST(Settings, BadSettingsAreRefusedWithAMessageNamingTheSetting) {
    // Each text is paired with a piece its message must contain: the setting's name, or for a line
    // without "=" the form expected.
    const std::pair<const char*, const char*> cases[] = {
        {"SOCIAL_PAGE_URL = javascript:alert(1)\n", "SOCIAL_PAGE_URL"},
        {"SHARE_HOST_GOOGLE = ftp://example.org\n", "SHARE_HOST_GOOGLE"},
        {"OTHER_GAME_STORE_URL = https://exa mple.org\n", "OTHER_GAME_STORE_URL"},
        {"ACHIEVEMENT_IDS = a, b, c\n", "ACHIEVEMENT_IDS"},
        {"PUBLISHER_IDS = x\n", "unknown setting PUBLISHER_IDS"},
        {"AD_UNIT_IN_GAME =\n", "AD_UNIT_IN_GAME"},
        {"just words\n", "NAME = value"},
        {"GAME_SERVICES = maybe\n", "GAME_SERVICES"},
    };
    for (auto [text, mentions] : cases) {
        try {
            tob::Settings::parse(text, "deploy.conf");
            ADD_FAILURE() << "accepted " << text;
        } catch (const tob::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("deploy.conf"), std::string::npos) << e.what();
        }
    }
    // Builds 200 ids, a0 to a198 and then a0 again. The count is right, so the repeat alone must
    // cause the refusal.
    std::string ids = "ACHIEVEMENT_IDS = ";
    for (int i = 0; i < 200; ++i) ids += (i ? "," : "") + std::string(i == 199 ? "a0" : "a" + std::to_string(i));
    EXPECT_THROW(tob::Settings::parse(ids + "\n", "t"), tob::SettingsError);  // a repeated id
}

TEST(Settings, AFileThatIsNoSettingsFileIsRefusedWithAMessage) {
    const std::string dir = freshDir("settings");
    std::filesystem::create_directories(dir / std::filesystem::path("folder"));
    const std::string fifo = dir + "/fifo";
    // Opening a FIFO for reading waits until someone writes to it. load() has to look at the kind
    // of file before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    { std::ofstream(dir + "/latin1.conf") << "PUBLISHER_ID = caf\xe9\n"; }
    { std::ofstream(dir + "/nul.conf", std::ios::binary) << std::string("PUBLISHER_ID = a\0b\n", 19); }
    // In latin1.conf the byte 0xE9 is not followed by the bytes UTF-8 would need after it. The
    // text of nul.conf is built with its length, 19, so that the zero byte and what follows reach
    // the file. Both messages must also give the line number.
    const std::pair<std::string, const char*> cases[] = {
        {dir + "/folder", "folder"},
        {fifo, "FIFO"},
        {dir + "/absent.conf", "does not exist"},
        {dir + "/latin1.conf", "latin1.conf:1: the line is not UTF-8"},
        {dir + "/nul.conf", "nul.conf:1: the line holds a control character"},
    };
    for (const auto& [path, mentions] : cases) {
        try {
            tob::Settings::load(path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const tob::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(mentions), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
