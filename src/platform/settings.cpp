/*
 * Builds the deployment settings in layers: the constructor supplies defaults, parse writes a
 * file's lines over them, and validate checks the finished set. load reads the file under a size
 * limit and hands its text to parse. Each failure is thrown as a SettingsError, so a caller of
 * load or parse gets either a fully checked Settings or none.
 */
#include "platform/settings.h"

#include <set>
#include <sstream>

#include "platform/links.h"
#include "files/safe_file.h"
#include "platform/utf8.h"

namespace tob {

Settings::Settings() {
    // Ids count from 1 while entries count from 0, so entry 0 ends in "-1" and entry 199 in
    // "-200".
    for (int k = 1; k <= 200; ++k) ACHIEVEMENT_IDS.push_back("tobrenna-animal-" + std::to_string(k));
}

namespace {

std::string trim(const std::string& s) {
    // The carriage return is stripped so that files with Windows line ends read alike. For " a
    // b\r", a is 1 and b is 3, giving "a b"; text of blanks alone gives an empty string.
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

Settings Settings::load(const std::string& path) {
    const FileRead file = readSmallFile(path, kMaxFileBytes);
    if (file.outcome == FileRead::Outcome::Missing) throw SettingsError("settings file " + path + " does not exist");
    if (file.outcome == FileRead::Outcome::Refused)
        throw SettingsError("settings file " + path + " cannot be used: " + file.why);
    return parse(file.text, path);
}

Settings Settings::parse(const std::string& text, const std::string& source) {
    Settings s;
    // The map points into s, so a value found by name is written straight to its field; s has to
    // stay in place while the map is used.
    std::map<std::string, std::string*> texts = {
        {"PUBLISHER_ID", &s.PUBLISHER_ID},
        {"AD_UNIT_IN_GAME", &s.AD_UNIT_IN_GAME},
        {"AD_UNIT_BACK_BUTTON", &s.AD_UNIT_BACK_BUTTON},
        {"AD_UNIT_INTERFACES", &s.AD_UNIT_INTERFACES},
        {"AD_UNIT_INTERSTITIAL", &s.AD_UNIT_INTERSTITIAL},
        {"LEADERBOARD_TOTAL_ID", &s.LEADERBOARD_TOTAL_ID},
        {"LEADERBOARD_STREAK_ID", &s.LEADERBOARD_STREAK_ID},
        {"MAKER_STORE_URL", &s.MAKER_STORE_URL},
        {"OTHER_GAME_STORE_URL", &s.OTHER_GAME_STORE_URL},
        {"SOCIAL_PAGE_URL", &s.SOCIAL_PAGE_URL},
        {"SHARE_HOST_TWITTER", &s.SHARE_HOST_TWITTER},
        {"SHARE_HOST_FACEBOOK", &s.SHARE_HOST_FACEBOOK},
        {"SHARE_HOST_GOOGLE", &s.SHARE_HOST_GOOGLE},
        {"ADS", &s.ADS},
        {"GAME_SERVICES", &s.GAME_SERVICES},
    };
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // Left in, the mark would become part of the first line's name, or hide its '#'.
        if (line == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);  // a byte-order mark
        const std::string at = source + ":" + std::to_string(line);
        // Both checks run on the raw line, before comments are skipped, so a comment must be clean
        // text too.
        if (!isValidUtf8(raw)) throw SettingsError(at + ": the line is not UTF-8 text");
        // The cast matters where char is signed: bytes of 0x80 and up would be negative there and
        // count as control characters.
        for (char c : raw)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r')
                throw SettingsError(at + ": the line holds a control character");
        std::string l = trim(raw);
        if (l.empty() || l[0] == '#') continue;
        const std::string where = source + ":" + std::to_string(line);
        // The first '=' splits the line, so a value may hold more of them: "A = b=c" gives the
        // name "A" and the value "b=c".
        size_t eq = l.find('=');
        if (eq == std::string::npos) throw SettingsError(where + ": expected NAME = value");
        std::string name = trim(l.substr(0, eq)), value = trim(l.substr(eq + 1));
        if (value.empty()) throw SettingsError(where + ": " + name + " has no value");
        if (name == "ACHIEVEMENT_IDS") {
            // The file's list replaces the defaults rather than adding to them. Blank entries
            // between commas are kept here for validate to report by number.
            s.ACHIEVEMENT_IDS.clear();
            std::stringstream ids(value);
            std::string id;
            while (std::getline(ids, id, ',')) s.ACHIEVEMENT_IDS.push_back(trim(id));
            continue;
        }
        auto it = texts.find(name);
        if (it == texts.end()) throw SettingsError(where + ": unknown setting " + name);
        *it->second = value;
    }
    // These checks concern the whole set, so the message gains the source but no line number.
    try {
        s.validate();
    } catch (const SettingsError& e) {
        throw SettingsError(source + ": " + e.what());
    }
    return s;
}

void Settings::validate() const {
    const std::pair<const char*, const std::string*> addresses[] = {
        {"MAKER_STORE_URL", &MAKER_STORE_URL},         {"OTHER_GAME_STORE_URL", &OTHER_GAME_STORE_URL},
        {"SOCIAL_PAGE_URL", &SOCIAL_PAGE_URL},         {"SHARE_HOST_TWITTER", &SHARE_HOST_TWITTER},
        {"SHARE_HOST_FACEBOOK", &SHARE_HOST_FACEBOOK}, {"SHARE_HOST_GOOGLE", &SHARE_HOST_GOOGLE},
    };
    for (auto [name, value] : addresses)
        if (!isWebAddress(*value))
            throw SettingsError(std::string(name) + " = \"" + *value + "\" is not an http or https address");
    // The count comes first, so a list of the wrong length is reported as such before any blank or
    // repeated id.
    if (ACHIEVEMENT_IDS.size() != 200)
        throw SettingsError("ACHIEVEMENT_IDS has " + std::to_string(ACHIEVEMENT_IDS.size()) +
                            " ids; it needs 200, separated by commas");
    std::set<std::string> seen;
    for (size_t i = 0; i < ACHIEVEMENT_IDS.size(); ++i) {
        if (ACHIEVEMENT_IDS[i].empty())
            throw SettingsError("ACHIEVEMENT_IDS entry " + std::to_string(i + 1) + " is empty");
        // insert's second is false when the id is already in the set, which catches a repeat in
        // the same step that records the id.
        if (!seen.insert(ACHIEVEMENT_IDS[i]).second)
            throw SettingsError("ACHIEVEMENT_IDS entry " + std::to_string(i + 1) + " (\"" + ACHIEVEMENT_IDS[i] +
                                "\") repeats an earlier id");
    }
    if (ADS != "house" && ADS != "off") throw SettingsError("ADS must be house or off, not \"" + ADS + "\"");
    if (GAME_SERVICES != "local" && GAME_SERVICES != "off")
        throw SettingsError("GAME_SERVICES must be local or off, not \"" + GAME_SERVICES + "\"");
}

}  // namespace tob
