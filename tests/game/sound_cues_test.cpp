// When each sound cue plays, and the two places that stop sounds.
#include "game_fixture.h"

using gamefix::freshDir;
using gamefix::Game;

using namespace std::chrono_literals;
namespace {

// The defaulted equality compares the times exactly, with no tolerance, so the expected list must
// name the very millisecond at which each cue starts.
struct Timed {
    double t;
    std::string name;
    bool operator==(const Timed&) const = default;
};

TEST(SoundCues, AnswerCuesSoundTheClickAtOnceAndTheirAnswer200msLater) {
    Game g(freshDir("a"));
    g.enterGame();
    std::vector<Timed> heard;
    g.w().recorder.observer = [&](const tob::Happening& h) {
        if (h.kind == "sound") heard.push_back({g.now(), h.op});
    };
    const double t0 = g.now();
    g.tap("GAME.variante.varianta_gresita1");
    g.advance(50ms);
    g.tap("GAME.variante.varianta_gresita1");
    g.advance(300ms);
    g.tap("GAME.variante.varianta_corecta");
    g.advance(300ms);
    // The taps fall at 0, 50 and 350 ms after t0, and each answer cue follows its own tap by 200
    // ms. The second wrong tap comes while the first answer is still pending and neither cancels
    // nor delays it, so both sound, at 200 and 250. The last advance runs to 650, past the final
    // cue at 550.
    const std::vector<Timed> want = {{t0, "gamebuttons"},    {t0 + 50, "gamebuttons"},  {t0 + 200, "aaawrong"},
                                     {t0 + 250, "aaawrong"}, {t0 + 350, "gamebuttons"}, {t0 + 550, "aaacorrect"}};
    EXPECT_EQ(heard, want);
}

TEST(SoundCues, ControlsPlayTheirCues) {
    Game g(freshDir("a"));
    g.enterGame();
    struct Case {
        const char* tap;
        std::vector<std::string> sounds;
    };
    // The cases share one game and run in order, so each starts from what the earlier taps left;
    // the second sticker3 case depends on the one before it.
    const Case cases[] = {
        {"GAME.FIRST_FRAME", {"shutter"}},
        {"GAME.tryagain.try_no", {"gamebuttons"}},
        {"GAME.stichere.sticker3", {"stickersound"}},
        {"GAME.stichere.sticker3", {}},  // already peeled: no second charge, no sound
        {"GAME.extra.hint_info", {"gamebuttons"}},
        {"GAME.adds.moxel.flag", {"gamebuttons", "gamebuttons"}},
        {"GAME.moregames", {"gamebuttons"}},
    };
    for (const auto& c : cases) {
        g.mark();
        g.tap(c.tap);
        EXPECT_EQ(g.soundsSince(), c.sounds) << c.tap;
    }
}

TEST(SoundCues, RatingSoundBandsChooseByTheLevelScoreAtTheTally) {
    struct Band {
        int levelscore;
        const char* cue;  // nullptr: none
    };
    // The values sit on both sides of each edge: above 280 is five stars, 200 to 280 is great, 101
    // to 199 is silent, and 100 or less is one star.
    const Band bands[] = {{281, "fivestars"}, {280, "great"},   {200, "great"},   {199, nullptr},
                          {101, nullptr},     {100, "onestar"}, {-200, "onestar"}};
    for (const auto& b : bands) {
        Game g(freshDir(std::to_string(b.levelscore)));
        g.enterGame();
        g.root().scoring.levelscore = b.levelscore;
        g.mark();
        g.root().scoring.playRatingSoundLater();
        // 150 lies in the silent band, so a choice made when the sound is due would leave the five
        // cued cases without their cue.
        g.root().scoring.levelscore = 150;  // the choice is made at the tally, not when it sounds
        g.advance(999ms);
        EXPECT_TRUE(g.soundsSince().empty());
        g.advance(2ms);
        if (b.cue)
            EXPECT_EQ(g.soundsSince(), (std::vector<std::string>{b.cue})) << b.levelscore;
        else
            EXPECT_TRUE(g.soundsSince().empty()) << b.levelscore;
    }
}

TEST(SoundCues, ARestartStopsEverySoundThenStartsOneTitleSoundThenTheClick) {
    Game g(freshDir("a"));
    g.enterGame();
    g.tap("GAME.FIRST_FRAME");
    g.mark();
    g.tap("GAME.tryagain.try_yes");
    std::vector<std::string> kinds;
    for (auto& h : g.since())
        if (h.kind == "sound" || h.kind == "sound-stop-all") kinds.push_back(h.kind == "sound" ? h.op : "stop-all");
    // The first winds starts before the stop and is cut by it, which is why only the later winds
    // and the click are still playing below.
    EXPECT_EQ(kinds, (std::vector<std::string>{"music", "winds", "stop-all", "winds", "gamebuttons"}));
    EXPECT_EQ(g.w().sound->playingCount(),
              2u);  // the title sound and the click; the music player's track was stopped too
}

}  // namespace
