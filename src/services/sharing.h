#pragma once
// The share buttons (each pays its bonus once a level), the outbound links to the
// maker's store, its other game and its social page, and the help panel.
#include <string>

#include "platform/links.h"
#include "platform/settings.h"
#include "play/scoring.h"
#include "runtime/clip.h"
#include "screen/exit_on_deactivation.h"
#include "screen/game_screen.h"

namespace tob {

class Sharing {
public:
    Sharing(GameScreen& screen, LinkOpener& links, const Settings& settings, Scoring& scoring,
            ExitOnDeactivation& exit)
        : screen_(screen), links_(links), settings_(settings), scoring_(scoring), exit_(exit) {}

    void tweeter(rt::Event& e);
    void facebook(rt::Event& e);
    void google(rt::Event& e);
    void gotocapitalPre(rt::Event& e);
    void gotocapital(rt::Event& e);
    void gotoflag(rt::Event& e);
    void gomoregames(rt::Event& e);
    void likefbpage(rt::Event& e);
    void duteinhelp(rt::Event& e);
    void iesidinhelp(rt::Event& e);

    std::string shareLinkTwitter() const;
    std::string shareLinkFacebook() const;
    std::string shareLinkGoogle() const;

private:
    // Opens the share link; the level's bonus is paid while its flag says not yet.
    void share(rt::Event& e, const std::string& url, double& flag, double bonus);

    GameScreen& screen_;
    LinkOpener& links_;
    const Settings& settings_;
    Scoring& scoring_;
    ExitOnDeactivation& exit_;
};

}  // namespace tob
