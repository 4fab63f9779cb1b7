#pragma once
// The two outside services: the advertising client and the game-services client.
#include <functional>
#include <stdexcept>
#include <string>

namespace tob {

enum class BannerKind { Standard, MediumRectangle, Leaderboard };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center };

const char* toString(BannerKind k);
const char* toString(HAlign a);
const char* toString(VAlign a);

struct AdError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AdsClient {
public:
    virtual ~AdsClient() = default;
    virtual void init(const std::string& defaultUnit) = 0;
    virtual bool isSupported() const = 0;
    virtual void selectUnit(const std::string& unit) = 0;
    virtual void showBanner(BannerKind kind, HAlign h, VAlign v) = 0;  // may throw AdError
    virtual void removeBanner() = 0;                                   // may throw AdError
    virtual void requestInterstitial(const std::string& unit, bool showWhenLoaded) = 0;
    // Events for the game
    std::function<void(const std::string& error)> onFailedToReceive;
    std::function<void()> onScreenDismissed;
};

class GamesClient {
public:
    virtual ~GamesClient() = default;
    virtual bool isSupported() const = 0;
    virtual void create() = 0;
    virtual void requestSignIn() = 0;
    virtual void unlockAchievement(const std::string& id) = 0;
    virtual void submitScore(const std::string& leaderboard, long long score) = 0;
    virtual void showLeaderboards() = 0;
    virtual void showAchievements() = 0;
    // Not an operation of the provider: tells a provider kept on this device that the scores
    // from now on are a new game's, so that its boards keep one best line for each game
    // played, as a provider's boards keep one for each player. Others have nothing to do.
    virtual void newGame() {}
    std::function<void()> onSignedIn;
    std::function<void()> onSignInFailed;
    std::function<void()> onSignedOut;
};

}  // namespace tob
