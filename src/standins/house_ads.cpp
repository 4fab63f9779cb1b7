#include "standins/local_services.h"

namespace tob {

HouseAds::HouseAds(PlatformBundle platform, bool enabled) : p_(std::move(platform)), enabled_(enabled) {}

void HouseAds::init(const std::string& defaultUnit) { unit_ = defaultUnit; }

void HouseAds::putOnTop(const rt::ClipPtr& c) { p_.stage.root().addChild(c); }

void HouseAds::showBanner(BannerKind kind, HAlign h, VAlign v) {
    if (!enabled_) throw AdError("ads are switched off");
    removeBanner();
    struct Size {
        const char* def;
        double w, h;  // density-independent pixels
    };
    const Size size = kind == BannerKind::Standard          ? Size{"HouseBanner", 320, 50}
                      : kind == BannerKind::MediumRectangle ? Size{"HouseMediumRectangle", 300, 250}
                                                            : Size{"HouseLeaderboard", 728, 90};
    banner_ = rt::Clip::create("houseBanner", &p_.library.get(size.def), &p_.library);
    // Density-independent pixels to screen pixels, and screen pixels to the stretched stage.
    const double toStage = (p_.screen.dpi / 160.0) * p_.stage.width() / std::max(1, p_.screen.resolutionX);
    banner_->scaleX = banner_->scaleY = toStage;
    const double w = size.w * toStage, hh = size.h * toStage;
    banner_->x = h == HAlign::Left ? 0 : h == HAlign::Center ? (p_.stage.width() - w) / 2 : p_.stage.width() - w;
    banner_->y = v == VAlign::Top ? 0 : (p_.stage.height() - hh) / 2;
    banner_->buttonMode = true;
    banner_->on(rt::ev::Click, "houseAdTapped",
                [this](rt::Event&) { p_.links.open(p_.settings.MAKER_STORE_URL, "_blank"); });
    putOnTop(banner_);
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
    p_.loop.setTimeout(kInterstitialLoadMs, owner_.guard([this, showWhenLoaded] {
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
