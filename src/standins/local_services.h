#pragma once
// Local stand-ins for the outside services, chosen by the ADS and GAME_SERVICES
// settings: house ads of the maker's own promotion, and a local game-services
// provider that keeps achievements and best scores in a file of its own.
#include <memory>
#include <string>

#include "platform/file_store.h"
#include "platform/lifecycle.h"
#include "platform/links.h"
#include "platform/platform_bundle.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "questions/catalogue.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"

namespace tob {

// Banners drawn by the game at the placement's kind and alignment; a tap on one opens
// the maker's store page. A banner takes its kind's size in density-independent pixels
// on the screen as it is now, and keeps within the room the screens' layout leaves for
// it (bannerRoom): on a small screen it is drawn smaller, never over a control. A new
// screen size (a resize, a phone turned) places it again. Interstitials load after a
// short delay and cover the stage until their close button is tapped. Switched off,
// the service is unsupported and every interstitial request fails.
class HouseAds : public AdsClient {
public:
    HouseAds(PlatformBundle platform, bool enabled);
    void init(const std::string& defaultUnit) override;
    bool isSupported() const override { return enabled_; }
    void selectUnit(const std::string& unit) override { unit_ = unit; }
    void showBanner(BannerKind kind, HAlign h, VAlign v) override;
    void removeBanner() override;
    void requestInterstitial(const std::string& unit, bool showWhenLoaded) override;
    static constexpr rt::Duration kInterstitialLoadsIn = std::chrono::milliseconds(1200);
    const std::string& currentUnit() const { return unit_; }
    rt::ClipPtr banner() const { return banner_; }
    rt::ClipPtr interstitial() const { return interstitial_; }

    void dismissInterstitial();
    // The screen's size in density-independent pixels, now (a window resized, a phone
    // turned): the banner showing is sized and placed again. Until told, the screen is
    // as wide as the screen facts say, in the stage's shape.
    void screenChanged(double widthDp, double heightDp);
    // Where the screens' layout leaves room for a banner of this kind and alignment, in
    // stage coordinates: the banner keeps within it.
    static rt::Rect bannerRoom(BannerKind kind, HAlign h, VAlign v);

private:
    void putOnTop(const rt::ClipPtr& c);
    void placeBanner();
    PlatformBundle p_;
    bool enabled_;
    std::string unit_;
    rt::ClipPtr banner_;
    BannerKind kind_ = BannerKind::Standard;
    HAlign h_ = HAlign::Left;
    VAlign v_ = VAlign::Top;
    double widthDp_, heightDp_;
    rt::ClipPtr interstitial_;
    rt::OwnerToken owner_;  // a load pending when the ads go does nothing
};

// Sign-in succeeds after a short delay; unlocked achievements and submitted scores go
// to tobrenna-games.store; the two views are drawn over the game and close with their
// button or with Back. Each board keeps, as a provider's keeps one line for each player,
// one line for each game played: the game's best and the day it was made.
class LocalGames : public GamesClient {
public:
    // Keeps its own store file in dataDir.
    LocalGames(PlatformBundle platform, std::string dataDir, bool enabled);
    // A write that failed (a full disk) gets its last try here, at the exit, as saved progress does.
    ~LocalGames() override;
    bool isSupported() const override { return enabled_; }
    void create() override;
    void requestSignIn() override;
    void unlockAchievement(const std::string& id) override;
    void submitScore(const std::string& leaderboard, long long score) override;
    void showLeaderboards() override;
    void showAchievements() override;
    void newGame() override;
    static constexpr rt::Duration kSignInTakes = std::chrono::milliseconds(700);
    static constexpr int kBestKept = 10;     // lines a view lists
    static constexpr int kGamesKept = 100;  // games a board remembers
    static constexpr int kAlbumPage = 20;
    static constexpr rt::Duration kAlbumPicturesEvery = std::chrono::milliseconds(30);  // a page's pictures, step by step
    static constexpr int kAlbumPicturesAtOnce = 10;

    std::vector<int> unlocked() const;  // question numbers
    // A board's lines, best first, as its view lists them: (score, unix time).
    std::vector<std::pair<long long, long long>> best(const std::string& leaderboard) const;
    rt::ClipPtr view() const { return view_; }
    FileStore* storeFile() { return file_.get(); }  // after create()
    void closeView();
    void showAlbumPage(int page);
    std::function<long long()> clock;  // unix seconds; the system clock unless set

private:
    std::string boardKey(const std::string& leaderboard) const;
    // A board's lines in the order the games were played, the current game's last.
    std::vector<std::pair<long long, long long>> lines(const std::string& leaderboard) const;
    void dropUnusableEntries();
    void openView(const char* def);
    PlatformBundle p_;
    std::string dataDir_;
    bool enabled_;
    std::unique_ptr<FileStore> file_;
    rt::ClipPtr view_;
    int albumPage_ = 0;
    int picturesShown_ = 0;  // of the page, in order; the rest come step by step
    void showPictures();
    void revealPictures();
    // Boards whose next score opens a new game's line (totals, streaks); not kept: a game
    // restarted but never scored in is still the old one at the next start.
    bool newGameOn_[2] = {false, false};
    rt::OwnerToken owner_;  // a sign-in pending when the provider goes does nothing
};

class LocalServices {
public:
    // Which stand-ins are on is read from the bundle's ADS and GAME_SERVICES settings.
    LocalServices(const PlatformBundle& platform, const std::string& dataDir);
    AdsClient& ads() { return ads_; }
    GamesClient& games() { return games_; }
    HouseAds& houseAds() { return ads_; }
    LocalGames& localGames() { return games_; }
    ServiceClients clients() { return {ads_, games_}; }

private:
    HouseAds ads_;
    LocalGames games_;
};

}  // namespace tob
