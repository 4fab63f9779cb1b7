// The share buttons, the outbound links, the help panel and the review prompt.
#include "shell/root_screen.h"

namespace tob {

namespace {

// Percent-encoding of a value carried inside a link's query.
std::string encoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string RootScreen::shareLinkTwitter() const {
    return p.settings.SHARE_HOST_TWITTER + "/home?status=" + encoded(p.settings.MAKER_STORE_URL + " Play Tobrenna");
}
std::string RootScreen::shareLinkFacebook() const {
    return p.settings.SHARE_HOST_FACEBOOK + "/sharer/sharer.php?u=" + encoded(p.settings.MAKER_STORE_URL) +
           "&t=My+Title";
}
std::string RootScreen::shareLinkGoogle() const {
    return p.settings.SHARE_HOST_GOOGLE + "/share?url=" + encoded(p.settings.MAKER_STORE_URL);
}

void RootScreen::share(rt::Event& e, const std::string& url, double& flag, double bonus) {
    disarmExitOnDeactivation();
    p.links.open(url, "_blank");
    if (e.currentTarget) e.currentTarget->gotoAndStop(3);
    if (flag == 1) {
        scoring.totalScore += bonus;
        setText("text1", numberText(scoring.totalScore));
        flag = 2;
    }
}

void RootScreen::tweeter(rt::Event& e) { share(e, shareLinkTwitter(), scoring.tweeter_apasat, scoring.score_tweeter); }
void RootScreen::facebook(rt::Event& e) {
    share(e, shareLinkFacebook(), scoring.facebook_apasat, scoring.score_facebook);
}
void RootScreen::google(rt::Event& e) { share(e, shareLinkGoogle(), scoring.google_apasat, scoring.score_google); }

void RootScreen::gotocapitalPre(rt::Event&) { p.links.open(p.settings.MAKER_STORE_URL, "_blank"); }
void RootScreen::gotocapital(rt::Event&) { p.links.open(p.settings.MAKER_STORE_URL, "_blank"); }
void RootScreen::gotoflag(rt::Event&) { p.links.open(p.settings.OTHER_GAME_STORE_URL, "_blank"); }
void RootScreen::gomoregames(rt::Event&) { p.links.open(p.settings.MAKER_STORE_URL, "_blank"); }

void RootScreen::likefbpage(rt::Event&) {
    disarmExitOnDeactivation();
    p.links.open(p.settings.SOCIAL_PAGE_URL, "_blank");
}

void RootScreen::duteinhelp(rt::Event&) { show("info_help"); }
void RootScreen::iesidinhelp(rt::Event&) { hide("info_help"); }

void RootScreen::ratenow(rt::Event&) {
    disarmExitOnDeactivation();
    p.links.open(p.settings.MAKER_STORE_URL, "");
    hide("review");
    rategamenow = 2;
    storeNumber("storedrategamenow", rategamenow);
}

void RootScreen::ratelater(rt::Event&) {
    hide("review");
    countdown.start();
}

}  // namespace tob
