// The ad placements, the interstitial of every eighth level and the ad events.
#include "services/advertising.h"

namespace tob {

void Advertising::start() {
    ads_.init(PUBLISHER_ID);
    ads_.onFailedToReceive = [this](const std::string& error) { onFailedReceiveAd(error); };
    ads_.onScreenDismissed = [this] { onScreenDismissed(); };
}

void Advertising::showINJOC() {
    ads_.selectUnit(settings_.AD_UNIT_IN_GAME);
    if (ads_.isSupported())
        ads_.showBanner(BannerKind::Standard, HAlign::Left, VAlign::Top);
    else
        log_.write("reclama");
}

void Advertising::showAdBackbutton() {
    ads_.selectUnit(settings_.AD_UNIT_BACK_BUTTON);
    if (ads_.isSupported())
        ads_.showBanner(BannerKind::MediumRectangle, HAlign::Right, VAlign::Top);
    else
        log_.write("reclama");
}

void Advertising::showAdInterfaces() {
    ads_.selectUnit(settings_.AD_UNIT_INTERFACES);
    if (!ads_.isSupported()) return;
    log_.write("Smart Created");
    // With an adScaleFactor of 2 the limit is 1456: a resolutionX of 1455 gets the centred
    // standard banner, 1456 the leaderboard.
    if (screen_.resolutionX < 728 * adScaleFactor)
        ads_.showBanner(BannerKind::Standard, HAlign::Center, VAlign::Top);
    else
        ads_.showBanner(BannerKind::Leaderboard, HAlign::Left, VAlign::Top);
}

// Selects no ad unit of its own, unlike the placements above. A standard exception from the client
// is logged and goes no further.
void Advertising::showAdPre() {
    log_.write("Showing ad normal.");
    try {
        ads_.showBanner(BannerKind::MediumRectangle, HAlign::Center, VAlign::Center);
    } catch (const std::exception& e) {
        log_.write(std::string("ERROR:") + e.what());
    }
}

// A failed removal is logged and swallowed, so a caller such as the Back key still goes on to its
// next step.
void Advertising::destroyAd() {
    log_.write("Destroying ad.");
    try {
        ads_.removeBanner();
    } catch (const std::exception& e) {
        log_.write(std::string("ERROR:") + e.what());
    }
}

// Stops the countdown and marks an interstitial as awaited with 1. The countdown starts again from
// onScreenDismissed(), or from onFailedReceiveAd() if a failure arrives while the mark is still 1.
void Advertising::preloadInterstitialAd() {
    log_.write("Preoading interstitial..");
    ads_.requestInterstitial(settings_.AD_UNIT_INTERSTITIAL, true);
    countdown_.stop();
    log_.write("Waiting for interstitial to preload.");
    Interstitial_variabila = 1;
}

void Advertising::onFailedReceiveAd(const std::string&) {
    log_.write("error");
    // Moving the mark from 1 to 2 lets one failure restart the countdown for each preload; further
    // failures are only logged.
    if (Interstitial_variabila == 1) {
        countdown_.start();
        Interstitial_variabila = 2;
    }
}

void Advertising::onScreenDismissed() { countdown_.start(); }

}  // namespace tob
