// The ad placements, the interstitial of every eighth level and the ad events.
#include "shell/root_screen.h"

namespace tob {

void RootScreen::showINJOC() {
    services.ads.selectUnit(p.settings.AD_UNIT_IN_GAME);
    if (services.ads.isSupported())
        services.ads.showBanner(BannerKind::Standard, HAlign::Left, VAlign::Top);
    else
        p.log.write("reclama");
}

void RootScreen::showAdBackbutton() {
    services.ads.selectUnit(p.settings.AD_UNIT_BACK_BUTTON);
    if (services.ads.isSupported())
        services.ads.showBanner(BannerKind::MediumRectangle, HAlign::Right, VAlign::Top);
    else
        p.log.write("reclama");
}

void RootScreen::showAdInterfaces() {
    services.ads.selectUnit(p.settings.AD_UNIT_INTERFACES);
    if (!services.ads.isSupported()) return;
    p.log.write("Smart Created");
    if (p.screen.resolutionX < 728 * adScaleFactor)
        services.ads.showBanner(BannerKind::Standard, HAlign::Center, VAlign::Top);
    else
        services.ads.showBanner(BannerKind::Leaderboard, HAlign::Left, VAlign::Top);
}

void RootScreen::showAdPre() {
    p.log.write("Showing ad normal.");
    try {
        services.ads.showBanner(BannerKind::MediumRectangle, HAlign::Center, VAlign::Center);
    } catch (const std::exception& e) {
        p.log.write(std::string("ERROR:") + e.what());
    }
}

void RootScreen::destroyAd() {
    p.log.write("Destroying ad.");
    try {
        services.ads.removeBanner();
    } catch (const std::exception& e) {
        p.log.write(std::string("ERROR:") + e.what());
    }
}

void RootScreen::preloadInterstitialAd() {
    p.log.write("Preoading interstitial..");
    services.ads.requestInterstitial(p.settings.AD_UNIT_INTERSTITIAL, true);
    countdown.stop();
    p.log.write("Waiting for interstitial to preload.");
    Interstitial_variabila = 1;
}

void RootScreen::onFailedReceiveAd(const std::string&) {
    p.log.write("error");
    if (Interstitial_variabila == 1) {
        countdown.start();
        Interstitial_variabila = 2;
    }
}

void RootScreen::onScreenDismissed() { countdown.start(); }

}  // namespace tob
