#pragma once
// A whole game, headless, on the virtual clock with a seeded random source, played
// through the same event paths a player's taps take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_world.h"
#include "platform/file_store.h"
#include "test_folders.h"

namespace gamefix {

using namespace std::chrono_literals;

inline std::string freshDir(const std::string& tag) {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + "-" + tag;
    for (char& c : name)
        if (c == '/') c = '_';
    return testfolders::fresh("tobrenna-test-" + std::to_string(::getpid()) + "-" + name).string();
}

class Game {
public:
    explicit Game(std::string dataDir, std::uint64_t seed = 7, tob::ScreenFacts screen = {160, 1280},
                  std::optional<tob::Settings> settings = std::nullopt, bool localServices = false)
        : dir(std::move(dataDir)) {
        tob::HeadlessOptions o;
        o.dataDir = dir;
        o.seed = seed;
        o.screen = screen;
        o.settings = settings;
        o.localServices = localServices;
        world = std::make_unique<tob::HeadlessWorld>(o);
        world->launch();
    }

    tob::HeadlessWorld& w() { return *world; }
    tob::RootScreen& root() { return *world->root; }
    void advance(rt::Duration span) { world->advance(span); }
    double now() const { return world->loop.now(); }

    rt::ClipPtr at(const std::string& path) const { return world->object(path); }
    // A player's tap on the object; fails the test when a player could not reach it.
    void tap(const std::string& path) {
        const std::string why = world->whyNotTappable(path);
        ASSERT_EQ(why, "") << "cannot tap " << path;
        world->stage.tap(at(path));
        world->afterEvent();
    }
    // A tap sent straight to an object that a panel covers now: the handlers' own rule for
    // a tap that gets there, which the screen's art keeps a finger from.
    void tapUnder(const std::string& path) {
        ASSERT_NE(world->whyNotTappable(path).find(" is covered"), std::string::npos) << path << " is not covered";
        world->stage.tap(at(path));
        world->afterEvent();
    }
    bool tappable(const std::string& path) const { return world->whyNotTappable(path).empty(); }
    void key(tob::Key k = tob::Key::Back) {
        world->lifecycle.sendKey(k);
        world->afterEvent();
    }
    bool shown(const std::string& path) const {
        rt::ClipPtr c = at(path);
        return c && world->shown(*c);
    }
    std::string text(const std::string& path) const {
        rt::ClipPtr c = at(path);
        return c && c->text() ? *c->text() : std::string("<none>");
    }
    int frame(const std::string& path) const {
        rt::ClipPtr c = at(path);
        return c ? c->currentFrame() : -1;
    }

    // What the store holds on disk now.
    std::map<std::string, tob::StoreValue> disk() const {
        std::ifstream in(std::filesystem::path(dir) / "tobrenna-.store");
        if (!in) return {};
        std::string s((std::istreambuf_iterator<char>(in)), {});
        return tob::FileStore::parse(s);
    }
    double diskNumber(const std::string& key) const {
        auto d = disk();
        auto it = d.find(key);
        return it == d.end() ? -99999 : std::get<double>(it->second);
    }
    std::vector<double> diskList(const std::string& key) const {
        auto d = disk();
        auto it = d.find(key);
        return it == d.end() ? std::vector<double>{} : std::get<std::vector<double>>(it->second);
    }

    // Records since the last mark.
    void mark() { from_ = world->recorder.all.size(); }
    std::vector<tob::Happening> since(const std::string& kind = "") const {
        std::vector<tob::Happening> out;
        for (size_t i = from_; i < world->recorder.all.size(); ++i)
            if (kind.empty() || world->recorder.all[i].kind == kind) out.push_back(world->recorder.all[i]);
        return out;
    }
    std::vector<std::string> soundsSince() const {
        std::vector<std::string> out;
        for (auto& h : since("sound")) out.push_back(h.op);
        return out;
    }
    std::vector<std::string> logsSince() const {
        std::vector<std::string> out;
        for (auto& h : since("log")) out.push_back(h.args[0]);
        return out;
    }
    std::vector<std::string> opsSince(const std::string& kind) const {
        std::vector<std::string> out;
        for (auto& h : since(kind)) out.push_back(h.op);
        return out;
    }

    // ---- Getting around ----
    void toTitle() { advance(700ms); }  // the splash runs 33 frames
    void toPreloader() {
        toTitle();
        tap("Titlescreen.play_btn");
    }
    void enterGame() {
        toPreloader();
        advance(3700ms);  // the close button shows from the loader's 217th frame
        tap("PRELOADER.closeAd");
    }
    // The tutorial from its first panel to the result panel, with its correct answer.
    void playTutorial() {
        tap("GAME.TUTORIAL.tut1.close_tutorial1");
        tap("GAME.TUTORIAL.tut2.close_tutorial2");
        tap("GAME.TUTORIAL.tut3.close_tutorial3");
        tap("GAME.variante.varianta_corecta");
        advance(1100ms);
        tap("GAME.TUTORIAL.tut5.close_tutorial5");
        advance(3600ms);
    }
    // Answers the current level right away and waits for Next to show.
    void answerRight() {
        tap("GAME.variante.varianta_corecta");
        advance(4200ms);
    }
    void next() { tap("GAME.greatJob.next_photo"); }
    // Level 1 set up and its countdown running; the tutorial's answer made the streak 1.
    void toLevel1() {
        enterGame();
        playTutorial();
        next();
    }
    // Answers and moves on; the review prompt and the interstitial are closed as a player would.
    void playLevel() {
        answerRight();
        next();
        if (shown("GAME.review")) tap("GAME.review.later");
        if (int(num("gamelevel")) % 8 == 0) world->ads.onScreenDismissed();
    }
    double num(const std::string& field) const {
        auto v = world->root->fieldAsJson(field);
        if (!v || *v == "null") return std::nan("");
        return std::stod(*v);
    }

    std::string dir;
    std::unique_ptr<tob::HeadlessWorld> world;

private:
    size_t from_ = 0;
};

}  // namespace gamefix
