#pragma once
// Recording doubles of the platform services, for tests and the scripted driver:
// each call is kept as a line of what happened, and told to an observer.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lifecycle.h"
#include "links.h"
#include "services.h"
#include "sound.h"
#include "speech.h"
#include "store.h"

namespace tob {

// One thing the platform was asked to do.
struct Happening {
    std::string kind;  // sound, sound-stop, sound-stop-all, link, ad, games, log, idle, exit
    std::string op;    // for ad and games: the operation; for sound and sound-stop: the asset
    std::vector<std::string> args;
    double from = 0;  // sound start position
};

class Recorder {
public:
    void add(Happening h) {
        if (observer) observer(h);
        if (keepHistory) all.push_back(std::move(h));
    }
    // Off where an observer takes each happening as it comes and nothing reads them later.
    bool keepHistory = true;
    std::vector<Happening> all;
    std::function<void(const Happening&)> observer;
    std::vector<Happening> of(const std::string& kind) const {
        std::vector<Happening> out;
        for (const auto& h : all)
            if (h.kind == kind) out.push_back(h);
        return out;
    }
    void clear() { all.clear(); }
};

class RecordingLog : public DebugLog {
public:
    explicit RecordingLog(Recorder& r) : rec_(r) {}
    void write(const std::string& line) override { rec_.add({"log", "", {line}, 0}); }

private:
    Recorder& rec_;
};

// Each word read aloud is recorded as a "speak" happening with the word as its op.
class RecordingSpeech : public Speech {
public:
    explicit RecordingSpeech(Recorder& r) : rec_(r) {}
    void say(const std::string& text) override { rec_.add({"speak", text, {}, 0}); }

private:
    Recorder& rec_;
};

class RecordingLinks : public LinkOpener {
public:
    RecordingLinks(Recorder& r, DebugLog& log) : rec_(r), log_(log) {}
    void open(const std::string& url, const std::string& window) override {
        if (!isWebAddress(url)) {
            log_.write("link refused (not an http or https address): " + url);
            return;
        }
        rec_.add({"link", "", {url, window}, 0});
    }

private:
    Recorder& rec_;
    DebugLog& log_;
};

// Records each call; when given a client to pass calls on to (passOn), that client
// does the work too and its events reach the game through this one.
class RecordingAds : public AdsClient {
public:
    explicit RecordingAds(Recorder& r) : rec_(r) {}
    void passOn(AdsClient* inner) {
        inner_ = inner;
        if (!inner_) return;
        inner_->onFailedToReceive = [this](const std::string& e) {
            if (onFailedToReceive) onFailedToReceive(e);
        };
        inner_->onScreenDismissed = [this] {
            if (onScreenDismissed) onScreenDismissed();
        };
    }
    void init(const std::string& unit) override {
        rec_.add({"ad", "init", {unit}, 0});
        if (inner_) inner_->init(unit);
    }
    bool isSupported() const override { return inner_ ? inner_->isSupported() : supported; }
    void selectUnit(const std::string& unit) override {
        rec_.add({"ad", "select-unit", {unit}, 0});
        if (inner_) inner_->selectUnit(unit);
    }
    void showBanner(BannerKind k, HAlign h, VAlign v) override {
        if (!failWith.empty()) throw AdError(failWith);
        rec_.add({"ad", "show-banner", {toString(k), toString(h), toString(v)}, 0});
        if (inner_) inner_->showBanner(k, h, v);
    }
    void removeBanner() override {
        if (!failWith.empty()) throw AdError(failWith);
        rec_.add({"ad", "remove-banner", {}, 0});
        if (inner_) inner_->removeBanner();
    }
    void requestInterstitial(const std::string& unit, bool show) override {
        rec_.add({"ad", "request-interstitial", {unit, show ? "show-when-loaded" : "hold"}, 0});
        if (inner_) inner_->requestInterstitial(unit, show);
    }
    bool supported = true;
    std::string failWith;  // when set, show and remove raise an error with this message

private:
    Recorder& rec_;
    AdsClient* inner_ = nullptr;
};

// Records each call, and passes it on as RecordingAds does.
class RecordingGames : public GamesClient {
public:
    explicit RecordingGames(Recorder& r) : rec_(r) {}
    void passOn(GamesClient* inner) {
        inner_ = inner;
        if (!inner_) return;
        inner_->onSignedIn = [this] {
            if (onSignedIn) onSignedIn();
        };
        inner_->onSignInFailed = [this] {
            if (onSignInFailed) onSignInFailed();
        };
        inner_->onSignedOut = [this] {
            if (onSignedOut) onSignedOut();
        };
    }
    bool isSupported() const override { return inner_ ? inner_->isSupported() : supported; }
    void create() override {
        rec_.add({"games", "create", {}, 0});
        if (inner_) inner_->create();
    }
    void requestSignIn() override {
        rec_.add({"games", "sign-in", {}, 0});
        if (inner_) inner_->requestSignIn();
    }
    void unlockAchievement(const std::string& id) override {
        rec_.add({"games", "unlock", {id}, 0});
        if (inner_) inner_->unlockAchievement(id);
    }
    void submitScore(const std::string& board, long long score) override {
        rec_.add({"games", "submit", {board, std::to_string(score)}, 0});
        if (inner_) inner_->submitScore(board, score);
    }
    void showLeaderboards() override {
        rec_.add({"games", "show-leaderboards", {}, 0});
        if (inner_) inner_->showLeaderboards();
    }
    void showAchievements() override {
        rec_.add({"games", "show-achievements", {}, 0});
        if (inner_) inner_->showAchievements();
    }
    // Passed on without a line: it is no call to the provider.
    void newGame() override {
        if (inner_) inner_->newGame();
    }
    bool supported = true;

private:
    Recorder& rec_;
    GamesClient* inner_ = nullptr;
};

}  // namespace tob
