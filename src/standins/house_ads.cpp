#include "standins/local_services.h"

#include <algorithm>

namespace tob {

HouseAds::HouseAds(PlatformBundle platform, bool enabled)
    : p_(std::move(platform)),
      enabled_(enabled),
      widthDp_(std::max(1, p_.screen.resolutionX) * 160.0 / (p_.screen.dpi > 0 ? p_.screen.dpi : 160)),
      heightDp_(widthDp_ * p_.stage.height() / p_.stage.width()) {}

void HouseAds::init(const std::string& defaultUnit) { unit_ = defaultUnit; }

void HouseAds::putOnTop(const rt::ClipPtr& c) { p_.stage.root().addChild(c); }

rt::Rect HouseAds::bannerRoom(BannerKind kind, HAlign h, VAlign v) {
    // The game screen keeps its top left for the in-game banner (its tool bar starts at
    // x 470); the title keeps its top band clear for the restart banner; the quit dialog
    // sits on the left, leaving the top right to the back-button ad; the preloader keeps
    // its middle for its ad, with the close button and the promo below it.
    if (v == VAlign::Top && kind == BannerKind::Standard && h == HAlign::Left) return {0, 0, 460, 104};
    if (v == VAlign::Top && kind != BannerKind::MediumRectangle && h == HAlign::Left) return {0, 0, 640, 104};
    if (v == VAlign::Top && kind != BannerKind::MediumRectangle) return {320, 0, 640, 104};
    if (v == VAlign::Top && kind == BannerKind::MediumRectangle && h == HAlign::Right) return {740, 0, 540, 450};
    if (v == VAlign::Center && kind == BannerKind::MediumRectangle) return {380, 148, 520, 410};
    return {0, 0, 1280, 800};
}

void HouseAds::showBanner(BannerKind kind, HAlign h, VAlign v) {
    if (!enabled_) throw AdError("ads are switched off");
    removeBanner();
    const char* def = kind == BannerKind::Standard          ? "HouseBanner"
                      : kind == BannerKind::MediumRectangle ? "HouseMediumRectangle"
                                                            : "HouseLeaderboard";
    banner_ = rt::Clip::create("houseBanner", &p_.library.get(def), &p_.library);
    kind_ = kind;
    h_ = h;
    v_ = v;
    banner_->buttonMode = true;
    banner_->on(rt::ev::Click, "houseAdTapped",
                [this](rt::Event&) { p_.links.open(p_.settings.MAKER_STORE_URL, "_blank"); });
    placeBanner();
    putOnTop(banner_);
}

void HouseAds::screenChanged(double widthDp, double heightDp) {
    if (widthDp <= 0 || heightDp <= 0) return;
    widthDp_ = widthDp;
    heightDp_ = heightDp;
    placeBanner();
}

void HouseAds::placeBanner() {
    if (!banner_) return;
    // The art is drawn at the kind's size in density-independent pixels.
    const double dpW = kind_ == BannerKind::Standard ? 320 : kind_ == BannerKind::MediumRectangle ? 300 : 728;
    const double dpH = kind_ == BannerKind::Standard ? 50 : kind_ == BannerKind::MediumRectangle ? 250 : 90;
    // The stage is stretched over the screen in both directions: a screen's
    // density-independent pixel is this many stage units across and down.
    double sx = p_.stage.width() / widthDp_, sy = p_.stage.height() / heightDp_;
    const rt::Rect room = bannerRoom(kind_, h_, v_);
    const double fit = std::min({1.0, room.w / (dpW * sx), room.h / (dpH * sy)});
    sx *= fit;
    sy *= fit;
    banner_->setScaleX(sx);
    banner_->setScaleY(sy);
    const double w = dpW * sx, hh = dpH * sy;
    banner_->setX(h_ == HAlign::Left ? room.x : h_ == HAlign::Center ? room.x + (room.w - w) / 2 : room.x + room.w - w);
    banner_->setY(v_ == VAlign::Top ? room.y : room.y + (room.h - hh) / 2);
}

void HouseAds::dismissInterstitial() {
    if (!interstitial_) return;
    if (interstitial_->parent()) interstitial_->parent()->removeChild(interstitial_.get());
    interstitial_.reset();
    p_.lifecycle.releaseBack("interstitial");
    if (onScreenDismissed) onScreenDismissed();
}

void HouseAds::removeBanner() {
    if (!banner_) return;
    if (banner_->parent()) banner_->parent()->removeChild(banner_.get());
    banner_.reset();
}

void HouseAds::requestInterstitial(const std::string&, bool showWhenLoaded) {
    p_.loop.setTimeout(kInterstitialLoadsIn, owner_.guard([this, showWhenLoaded] {
        if (!enabled_) {
            if (onFailedToReceive) onFailedToReceive("no ad to show: ads are switched off");
            return;
        }
        if (!showWhenLoaded || interstitial_) return;
        interstitial_ = rt::Clip::create("houseInterstitial", &p_.library.get("HouseInterstitial"), &p_.library);
        if (rt::Clip* promo = interstitial_->child("promo")) {
            promo->buttonMode = true;
            promo->on(rt::ev::Click, "houseAdTapped",
                      [this](rt::Event&) { p_.links.open(p_.settings.MAKER_STORE_URL, "_blank"); });
        }
        if (rt::Clip* close = interstitial_->child("closeBtn")) {
            close->buttonMode = true;
            close->on(rt::ev::Click, "dismiss", [this](rt::Event&) { dismissInterstitial(); });
        }
        // Back closes a full-screen ad, as on a phone.
        p_.lifecycle.interceptBack("interstitial", [this] {
            if (!interstitial_) return false;
            dismissInterstitial();
            return true;
        });
        putOnTop(interstitial_);
    }));
}

LocalServices::LocalServices(const PlatformBundle& platform, const std::string& dataDir)
    : ads_(platform, platform.settings.ADS == "house"),
      games_(platform, dataDir, platform.settings.GAME_SERVICES == "local") {}

}  // namespace tob
