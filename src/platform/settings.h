#pragma once
// Deployment settings: identifiers issued by the outside services and the web
// addresses the game links to. Each has a default and can be changed in a
// settings file of "NAME = value" lines.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tob {

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Settings {
    std::string PUBLISHER_ID = "tobrenna-house-publisher";
    std::string AD_UNIT_IN_GAME = "tobrenna-house-in-game";
    std::string AD_UNIT_BACK_BUTTON = "tobrenna-house-back-button";
    std::string AD_UNIT_INTERFACES = "tobrenna-house-interfaces";
    std::string AD_UNIT_INTERSTITIAL = "tobrenna-house-interstitial";
    std::vector<std::string> ACHIEVEMENT_IDS;  // 200, entry k for question k + 1
    std::string LEADERBOARD_TOTAL_ID = "tobrenna-total-score";
    std::string LEADERBOARD_STREAK_ID = "tobrenna-streak";
    std::string MAKER_STORE_URL = "https://play.google.com/store/apps/developer?id=Tobrenna+Games";
    std::string OTHER_GAME_STORE_URL = "https://play.google.com/store/apps/details?id=games.tobrenna.other";
    std::string SOCIAL_PAGE_URL = "https://www.facebook.com/tobrennagames";
    std::string SHARE_HOST_TWITTER = "https://twitter.com";
    std::string SHARE_HOST_FACEBOOK = "https://www.facebook.com";
    std::string SHARE_HOST_GOOGLE = "https://plus.google.com";
    // Which local services stand in for the outside ones: "house" ads or "off"; "local" game services or "off".
    std::string ADS = "house";
    std::string GAME_SERVICES = "local";

    Settings();
    // Reads a settings file over the defaults. Throws SettingsError naming the setting
    // (and the line) when a name is unknown, a value is empty, an address is not an
    // http or https address, or ACHIEVEMENT_IDS is not 200 distinct ids.
    // A folder, FIFO, device or a file beyond kMaxFileBytes is refused the same way.
    static Settings load(const std::string& path);
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    static Settings parse(const std::string& text, const std::string& source);
    void validate() const;
};

}  // namespace tob
