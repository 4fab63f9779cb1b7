/*
 * Builds the share links from the settings and opens them, along with the store and social page
 * links, and shows or hides the help panel. Each share button hands its own link, flag and bonus
 * to share(), which updates the total score and the flag kept in Scoring.
 */
#include "services/sharing.h"

#include <cctype>

#include "platform/number_text.h"

namespace tob {

namespace {

// Percent-encoding of a value carried inside a link's query.
std::string encoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 from turning negative, which isalnum() does not
    // accept and the table index below could not use.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: a slash is 47,
            // or 2 and 15, and becomes %2F.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string Sharing::shareLinkTwitter() const {
    return settings_.SHARE_HOST_TWITTER + "/home?status=" + encoded(settings_.MAKER_STORE_URL + " Play Tobrenna");
}
std::string Sharing::shareLinkFacebook() const {
    return settings_.SHARE_HOST_FACEBOOK + "/sharer/sharer.php?u=" + encoded(settings_.MAKER_STORE_URL) +
           "&t=My+Title";
}
std::string Sharing::shareLinkGoogle() const {
    return settings_.SHARE_HOST_GOOGLE + "/share?url=" + encoded(settings_.MAKER_STORE_URL);
}

void Sharing::share(rt::Event& e, const std::string& url, double& flag, double bonus) {
    // Comes before the link opens, because leaving for it can send the app to the background,
    // where an armed exit would end it.
    exit_.disarm();
    links_.open(url, "_blank");
    if (e.currentTarget) e.currentTarget->gotoAndStop(3);
    // flag is a reference to the button's own field in Scoring, so the 2 set below stops a second
    // tap from paying again, though the link still opens.
    if (flag == 1) {
        scoring_.totalScore += bonus;
        screen_.setText("text1", numberText(scoring_.totalScore));
        flag = 2;
    }
}

void Sharing::tweeter(rt::Event& e) { share(e, shareLinkTwitter(), scoring_.tweeter_apasat, scoring_.score_tweeter); }
void Sharing::facebook(rt::Event& e) {
    share(e, shareLinkFacebook(), scoring_.facebook_apasat, scoring_.score_facebook);
}
void Sharing::google(rt::Event& e) { share(e, shareLinkGoogle(), scoring_.google_apasat, scoring_.score_google); }

void Sharing::gotocapitalPre(rt::Event&) { links_.open(settings_.MAKER_STORE_URL, "_blank"); }
void Sharing::gotocapital(rt::Event&) { links_.open(settings_.MAKER_STORE_URL, "_blank"); }
void Sharing::gotoflag(rt::Event&) { links_.open(settings_.OTHER_GAME_STORE_URL, "_blank"); }
void Sharing::gomoregames(rt::Event&) { links_.open(settings_.MAKER_STORE_URL, "_blank"); }

void Sharing::likefbpage(rt::Event&) {
    exit_.disarm();
    links_.open(settings_.SOCIAL_PAGE_URL, "_blank");
}

void Sharing::duteinhelp(rt::Event&) { screen_.show("info_help"); }
void Sharing::iesidinhelp(rt::Event&) { screen_.hide("info_help"); }

}  // namespace tob
