#pragma once
// The game played through the scripted driver, line by line, and read back as a player
// sees it: `clip` for what a text says and whether it shows, `get` for the fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver/script_driver.h"
#include "frontend/offscreen.h"
#include "game_fixture.h"

namespace gamefix {

// A game kept in the store at the given level, question 57 drawn for it and level - 1
// others already played.
inline std::string storedGameAt(const std::string& tag, int level, int total) {
    const std::string dir = freshDir(tag);
    std::filesystem::create_directories(dir);
    std::string deck;
    int played = 0;
    for (int q = 1; q <= 200; ++q) {
        if (q == 57) continue;
        if (played < level - 1) {
            ++played;
            continue;
        }
        deck += (deck.empty() ? "" : ",") + std::to_string(q);
    }
    std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
        << "storedLevel = " << level << "\nstoredmyArray = [" << deck << "]\nstoredREALscore = " << total
        << "\nstoredfinal_score = 0\nstoredrategamenow = 2\nstoredrandomGen = 57\n# end\n";
    return dir;
}

// A game played to its end and kept so: level 201, the deck empty, nothing drawn.
inline std::string storedFinishedGame(const std::string& tag, int total = 51230) {
    const std::string dir = freshDir(tag);
    std::filesystem::create_directories(dir);
    std::ofstream(std::filesystem::path(dir) / "tobrenna-.store")
        << "storedLevel = 201\nstoredmyArray = []\nstoredREALscore = " << total
        << "\nstoredfinal_score = 0\nstoredrategamenow = 2\nstoredrandomGen = 0\n# end\n";
    return dir;
}

class Session {
public:
    explicit Session(const std::string& dataDir, bool localServices = false, std::uint64_t seed = 7) {
        world = std::make_unique<Game>(dataDir, seed, tob::ScreenFacts{160, 1280}, std::nullopt, localServices);
        driver = std::make_unique<tob::ScriptDriver>(world->w(), out_);
    }

    // Runs the lines of a script; an error line fails the test unless allowed.
    std::vector<nlohmann::json> play(const std::string& script, bool errorsAllowed = false) {
        std::istringstream in(script);
        std::string line;
        const size_t from = lines_.size();
        while (std::getline(in, line)) {
            out_.str("");
            driver->runLine(line);
            std::istringstream printed(out_.str());
            std::string l;
            while (std::getline(printed, l)) {
                lines_.push_back(nlohmann::json::parse(l));
                if (!errorsAllowed && lines_.back()["type"] == "error")
                    ADD_FAILURE() << "the line \"" << line << "\" gave " << l;
            }
        }
        return {lines_.begin() + long(from), lines_.end()};
    }
    // What `clip PATH` prints.
    nlohmann::json clip(const std::string& path) { return play("clip " + path).at(0); }
    std::string text(const std::string& path) {
        const auto c = clip(path);
        return c["text"].is_string() ? c["text"].get<std::string>() : std::string("<none>");
    }
    bool shown(const std::string& path) { return clip(path)["shown"] == true; }
    // The stage as a screenshot shows it: one 0xAARRGGBB pixel a stage point.
    std::vector<std::uint32_t> screenshot() {
        std::string why;
        auto px = tob::renderStageToPixels(world->w().stage, world->w().paths, 1280, 800, &why);
        EXPECT_FALSE(px.empty()) << why;
        return px;
    }
    static std::uint32_t pixel(const std::vector<std::uint32_t>& shot, double x, double y) {
        return shot.empty() ? 0 : shot[size_t(int(y)) * 1280 + size_t(int(x))];
    }
    // What `get NAME` prints.
    nlohmann::json get(const std::string& field) { return play("get " + field).at(0)["value"]; }
    // Lines of one type among these.
    static std::vector<nlohmann::json> ofType(const std::vector<nlohmann::json>& lines, const std::string& type) {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l["type"] == type) out.push_back(l);
        return out;
    }

    // ---- Getting around, as a player's taps go ----
    static constexpr const char* kToTheTutorial =
        "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n";
    static constexpr const char* kThroughTheTutorial =
        "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
        "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
        "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\ntap GAME.greatJob.next_photo\n";
    // From the launch to level 1's question.
    void toLevel1() { play(std::string(kToTheTutorial) + kThroughTheTutorial); }
    // Every leaf peeled, the hint and the three wrong names used, then the right name after
    // the countdown: the lowest level score there is.
    void playTheWorstLevel() {
        std::string s;
        for (int i = 1; i <= 28; ++i) s += "tap GAME.stichere.sticker" + std::to_string(i) + "\n";
        s += "tap GAME.extra.hint_info\n";
        for (int i = 1; i <= 3; ++i) s += "tap GAME.variante.varianta_gresita" + std::to_string(i) + "\n";
        s += "advance 5200\ntap GAME.variante.varianta_corecta\nadvance 4200\n";
        play(s);
    }

    std::unique_ptr<Game> world;  // the game and its world; the driver plays on it
    std::unique_ptr<tob::ScriptDriver> driver;

private:
    std::ostringstream out_;
    std::vector<nlohmann::json> lines_;
};

}  // namespace gamefix
