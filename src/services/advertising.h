#pragma once
// The ad placements (in the game, over the Back key's dialog, on the restart, on the
// preloader), the interstitial of every eighth level and what the ad network tells the
// game: the countdown waits while an ad screen covers the game.
#include <string>

#include "platform/game_values.h"
#include "platform/lifecycle.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "play/countdown.h"

namespace tob {

class Advertising {
public:
    Advertising(AdsClient& ads, const Settings& settings, DebugLog& log, const ScreenFacts& screen,
                Countdown& countdown)
        : ads_(ads), settings_(settings), log_(log), screen_(screen), countdown_(countdown) {}

    // At start-up: the network set up with the publisher, its events heard.
    void start();
    void showINJOC();
    void showAdBackbutton();
    void showAdInterfaces();
    void showAdPre();
    void destroyAd();
    void preloadInterstitialAd();
    void onFailedReceiveAd(const std::string& error);
    void onScreenDismissed();

    std::string PUBLISHER_ID;
    double adScaleFactor = kEmptyNumber;
    double Interstitial_variabila = kEmptyNumber;

private:
    AdsClient& ads_;
    const Settings& settings_;
    DebugLog& log_;
    const ScreenFacts& screen_;
    Countdown& countdown_;
};

}  // namespace tob
