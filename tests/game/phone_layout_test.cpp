// The game on a small phone held sideways, 667 x 375 CSS pixels, measured from the
// layout: the stage (1280 x 800) is stretched over the screen, so a stage unit is 0.52
// CSS px across and 0.47 down. On every screen and panel a player meets, with the house
// ads showing, every text a player reads is drawn at a font size of 12 CSS px or more,
// every control a finger can reach takes at least 44 x 44 CSS px, neighbouring controls
// keep 4 CSS px or more between them, and no banner lies over a control, at that size
// and at every other sideways shape from 568 x 320 to 1366 x 1024.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"

using gamefix::Game;

using namespace std::chrono_literals;
namespace {

constexpr double kScreenW = 667, kScreenH = 375;
constexpr double kAcross = kScreenW / 1280, kDown = kScreenH / 800;  // CSS px a stage unit
constexpr double kMinFontPx = 12, kMinControlPx = 44, kMinGapPx = 4;
// The other sideways screens the game is played on: the banners are checked on each.
const std::pair<double, double> kOtherScreens[] = {{568, 320}, {640, 360}, {740, 360}, {844, 390},
                                                   {915, 412}, {1024, 768}, {1280, 800}, {1366, 1024}};

// A saved game at the given level (the deck holds what is left).
std::string savedGame(const std::string& dir, int level) {
    std::filesystem::create_directories(dir);
    std::string deck;
    for (int q = level + 1; q <= 200; ++q) deck += (deck.empty() ? "" : ", ") + std::to_string(q);
    std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
        << "storedLevel = " << level << "\nstoredmyArray = [" << deck << "]\nstoredREALscore = 1000"
        << "\nstoredfinal_score = 0\nstoredrategamenow = 1\nstoredrandomGen = " << level << "\n# end\n";
    return dir;
}

bool isControl(const rt::Clip& c) { return c.buttonMode || c.hasListeners(rt::ev::Click); }

// A block of controls that has no face of its own (the answer block): a finger always
// lands on one of its controls, which are measured.
bool isBlockOfControls(const rt::Clip& c) {
    if (!c.ownBounds().empty()) return false;
    std::function<bool(const rt::Clip&)> holdsControl = [&](const rt::Clip& k) {
        for (const auto& ch : k.children())
            if (isControl(*ch) || holdsControl(*ch)) return true;
        return false;
    };
    return holdsControl(c);
}

bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Pairs that lie together by design: the stickers tile the picture as one cover (a
// finger between two of them peels one), and a slider's knob lies on its track.
bool together(const rt::Clip& a, const rt::Clip& b) {
    if (!a.parent() || a.parent() != b.parent()) return false;
    return a.parent()->name == "stichere" || a.name == "sliderKnob" || b.name == "sliderKnob";
}

class PhoneLayout : public ::testing::Test {
protected:
    std::unique_ptr<Game> g;

    void start(const std::string& dir) {
        g = std::make_unique<Game>(dir, 7, tob::ScreenFacts{320, 1334}, std::nullopt, true);
        g->w().localServices->houseAds().screenChanged(kScreenW, kScreenH);
    }

    // Everything a player sees now, measured; one failure line per fault.
    void measure(const std::string& where) {
        SCOPED_TRACE(where);
        tob::HeadlessWorld& w = g->w();
        std::vector<const rt::Clip*> controls;
        std::vector<std::string> faults;
        std::function<void(const rt::Clip&, double)> visit = [&](const rt::Clip& c, double alpha) {
            if (!c.visible()) return;
            alpha *= c.alpha();
            if (alpha <= 0.05) return;
            if (c.text() && !c.text()->empty() && c.textStyle()) {
                // At the size it comes to rest at: a pulse (the countdown's meter) is measured
                // where its tween ends.
                double scale = 1;
                for (const rt::Clip* a = &c; a; a = a->parent())
                    scale *= std::abs(w.stage.tweens().target(*a, rt::Prop::ScaleY).value_or(a->scaleY()));
                const double px = c.textStyle()->size * scale * kDown;
                if (px < kMinFontPx - 1e-6) {
                    std::ostringstream s;
                    s << c.path() << " \"" << c.text()->substr(0, 30) << "\" is drawn at " << px << " px";
                    faults.push_back(s.str());
                }
            }
            if (isControl(c) && !isBlockOfControls(c) && w.stage.whyNotReachable(&c).empty()) {
                controls.push_back(&c);
                const rt::Rect r = rt::Stage::stageBounds(c);
                // (A banner's size is its ad's: it is only kept off the controls.)
                if (c.name != "houseBanner" && (r.w * kAcross < kMinControlPx - 1e-6 || r.h * kDown < kMinControlPx - 1e-6)) {
                    std::ostringstream s;
                    s << c.path() << " takes " << r.w * kAcross << " x " << r.h * kDown << " px";
                    faults.push_back(s.str());
                }
            }
            for (const auto& child : c.children()) visit(*child, alpha);
        };
        visit(w.stage.root(), 1);
        for (size_t i = 0; i < controls.size(); ++i) {
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const rt::Clip &a = *controls[i], &b = *controls[j];
                if (a.contains(&b) || b.contains(&a) || together(a, b)) continue;
                const rt::Rect ra = rt::Stage::stageBounds(a), rb = rt::Stage::stageBounds(b);
                const double gapX = std::max(rb.x - (ra.x + ra.w), ra.x - (rb.x + rb.w)) * kAcross;
                const double gapY = std::max(rb.y - (ra.y + ra.h), ra.y - (rb.y + rb.h)) * kDown;
                if (std::max(gapX, gapY) < kMinGapPx - 1e-6) {
                    std::ostringstream s;
                    s << a.path() << " and " << b.path() << " are " << std::max(gapX, gapY) << " px apart";
                    faults.push_back(s.str());
                }
            }
        }
        // The banner showing, on this screen and on the others, lies over no control.
        if (rt::ClipPtr banner = w.object("houseBanner"); banner && w.shown(*banner)) {
            auto& ads = w.localServices->houseAds();
            std::vector<std::pair<double, double>> screens(std::begin(kOtherScreens), std::end(kOtherScreens));
            screens.emplace_back(kScreenW, kScreenH);  // last: the screen measured stays
            for (const auto& [sw, sh] : screens) {
                ads.screenChanged(sw, sh);
                const rt::Rect rb = rt::Stage::stageBounds(*banner);
                for (const rt::Clip* c : controls) {
                    if (c == banner.get() || banner->contains(c)) continue;
                    if (overlap(rb, rt::Stage::stageBounds(*c))) {
                        std::ostringstream s;
                        s << "at " << sw << " x " << sh << " the banner lies over " << c->path();
                        faults.push_back(s.str());
                    }
                }
            }
        }
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << where << ":" << all;
    }
};

TEST_F(PhoneLayout, TheTitleThePreloaderAndTheTutorialAreReadableAndTappable) {
    start(gamefix::freshDir("first"));
    g->toTitle();
    measure("the title");
    g->tap("Titlescreen.sound_btn");
    g->advance(400ms);
    measure("the sound settings");
    g->tap("soundSettings_mc.done");
    g->tap("Titlescreen.play_btn");
    g->advance(500ms);
    measure("the preloader with its ad");
    g->advance(3200ms);
    measure("the preloader with its close button");
    g->tap("PRELOADER.closeAd");
    g->advance(2500ms);
    measure("the tutorial's first panel");
    g->tap("GAME.TUTORIAL.tut1.close_tutorial1");
    g->advance(4500ms);
    measure("the tutorial's second panel");
    g->tap("GAME.TUTORIAL.tut2.close_tutorial2");
    g->advance(4500ms);
    measure("the tutorial's third panel");
    g->tap("GAME.TUTORIAL.tut3.close_tutorial3");
    g->advance(4500ms);
    measure("the tutorial's question");
    g->tap("GAME.variante.varianta_corecta");
    g->advance(1100ms);
    measure("the tutorial's last panel");
    g->tap("GAME.TUTORIAL.tut5.close_tutorial5");
    g->advance(3600ms);
    measure("the tutorial's result panel");
}

TEST_F(PhoneLayout, TheGameItsPanelsAndTheServicesViewsAreReadableAndTappable) {
    start(savedGame(gamefix::freshDir("level3"), 3));
    g->enterGame();
    g->advance(600ms);
    measure("a question");
    g->tap("GAME.stichere.sticker10");
    g->tap("GAME.variante.varianta_gresita1");
    g->tap("GAME.extra.hint_info");
    g->advance(800ms);
    measure("a question with a wrong answer and the fact shown");
    g->answerRight();
    measure("the result panel");
    g->next();
    g->tap("GAME.extra.help_info");
    g->advance(600ms);
    measure("the help panel");
    g->tap("GAME.info_help.credits_btn");
    g->advance(600ms);
    measure("the credits");
    g->tap("GAME.info_help.credits_view.next");
    measure("the credits' second page");
    g->tap("GAME.info_help.credits_view.close");
    g->tap("GAME.info_help.sound_btn");
    g->advance(400ms);
    measure("the sound settings over the help panel");
    g->tap("soundSettings_mc.done");
    g->tap("GAME.info_help.back_help");
    g->tap("GAME.extra.highscorebtn");
    g->advance(2000ms);
    measure("the best scores");
    g->key();
    g->tap("GAME.extra.achievements");
    g->advance(1000ms);
    measure("the album");
    g->key();
    g->tap("GAME.FIRST_FRAME");
    measure("the restart question");
    g->tap("GAME.tryagain.try_no");
    g->key();
    g->advance(300ms);
    measure("the quit dialog with its ad");
}

TEST_F(PhoneLayout, TheReviewPromptTheInterstitialAndTheEndAreReadableAndTappable) {
    start(savedGame(gamefix::freshDir("level17"), 17));
    g->enterGame();
    g->answerRight();
    g->next();
    ASSERT_TRUE(g->shown("GAME.review"));
    measure("the review prompt");

    start(savedGame(gamefix::freshDir("level7"), 7));
    g->enterGame();
    g->answerRight();
    g->next();
    g->advance(tob::HouseAds::kInterstitialLoadsIn + 100ms);
    ASSERT_TRUE(g->w().object("houseInterstitial"));
    measure("the interstitial");

    start(savedGame(gamefix::freshDir("level200"), 200));
    g->enterGame();
    g->answerRight();
    g->next();
    ASSERT_TRUE(g->shown("GAME.tryagainend"));
    measure("the end of the game");
}

}  // namespace
