// The ad placements, the interstitial of every eighth level and the ad events.
#include "shell/root_screen.h"

namespace tob {

void RootScreen::showINJOC() {
    p.ads.selectUnit(p.settings.AD_UNIT_IN_GAME);
    if (p.ads.isSupported())
        p.ads.showBanner(BannerKind::Standard, HAlign::Left, VAlign::Top);
    else
        p.log.write("reclama");
}

void RootScreen::showAdBackbutton() {
    p.ads.selectUnit(p.settings.AD_UNIT_BACK_BUTTON);
    if (p.ads.isSupported())
        p.ads.showBanner(BannerKind::MediumRectangle, HAlign::Right, VAlign::Top);
    else
        p.log.write("reclama");
}

void RootScreen::showAdInterfaces() {
    p.ads.selectUnit(p.settings.AD_UNIT_INTERFACES);
    if (!p.ads.isSupported()) return;
    p.log.write("Smart Created");
    if (p.screen.resolutionX < 728 * adScaleFactor)
        p.ads.showBanner(BannerKind::Standard, HAlign::Center, VAlign::Top);
    else
        p.ads.showBanner(BannerKind::Leaderboard, HAlign::Left, VAlign::Top);
}

void RootScreen::showAdPre() {
    p.log.write("Showing ad normal.");
    try {
        p.ads.showBanner(BannerKind::MediumRectangle, HAlign::Center, VAlign::Center);
    } catch (const std::exception& e) {
        p.log.write(std::string("ERROR:") + e.what());
    }
}

void RootScreen::destroyAd() {
    p.log.write("Destroying ad.");
    try {
        p.ads.removeBanner();
    } catch (const std::exception& e) {
        p.log.write(std::string("ERROR:") + e.what());
    }
}

void RootScreen::preloadInterstitialAd() {
    p.log.write("Preoading interstitial..");
    p.ads.requestInterstitial(p.settings.AD_UNIT_INTERSTITIAL, true);
    if (_timer) _timer->stop();
    p.log.write("Waiting for interstitial to preload.");
    Interstitial_variabila = 1;
}

void RootScreen::onFailedReceiveAd(const std::string&) {
    p.log.write("error");
    if (Interstitial_variabila == 1) {
        if (_timer) _timer->start();
        Interstitial_variabila = 2;
    }
}

void RootScreen::onScreenDismissed() {
    if (_timer) _timer->start();
}

}  // namespace tob
