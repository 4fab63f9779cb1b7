#include "shell/root_screen.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace tob {

RootScreen::RootScreen(PlatformBundle platform, ServiceClients clients) : p(std::move(platform)), services(clients) {
    // The splash clip's last frame hands over to the title screen.
    p.library.setAction("splashFinished", [this](rt::Clip& splash) {
        splash.stop();
        splashFinished();
    });
}

RootScreen::~RootScreen() = default;

void RootScreen::launch() {
    root_ = rt::Clip::create("RootScreen", &p.library.get("RootScreen"), &p.library);
    root_->setFrameScript(2, [this] { titleSetup(); });
    root_->setFrameScript(3, [this] { preloaderSetup(); });
    root_->setFrameScript(4, [this] { gameSetup(); });
    p.stage.root().addChild(root_);
    startUp();
}

void RootScreen::splashFinished() { root_->gotoAndStop("Titlescreen"); }

rt::ClipPtr RootScreen::GAME() const { return root_ ? root_->childPtr("GAME") : nullptr; }
rt::ClipPtr RootScreen::Preloader() const { return root_ ? root_->childPtr("Preloader") : nullptr; }
rt::ClipPtr RootScreen::Titlescreen() const { return root_ ? root_->childPtr("Titlescreen") : nullptr; }
rt::ClipPtr RootScreen::PRELOADER() const { return root_ ? root_->childPtr("PRELOADER") : nullptr; }

rt::ClipPtr RootScreen::rootObject(const std::string& name) const {
    if (name == "confirmQuit_mc") return confirmQuit_mc;
    return root_ ? root_->childPtr(name) : nullptr;
}

rt::Clip* RootScreen::game(const std::string& path) const {
    rt::ClipPtr g = GAME();
    if (!g) return nullptr;
    return path.empty() ? g.get() : g->find(path);
}

void RootScreen::show(const std::string& path, bool visible) {
    if (rt::Clip* c = game(path)) c->visible = visible;
}

void RootScreen::setText(const std::string& path, const std::string& text) {
    if (rt::Clip* c = game(path)) c->text = text;
}

std::string RootScreen::textOf(const std::string& path) const {
    rt::Clip* c = game(path);
    return c && c->text ? *c->text : std::string();
}

void RootScreen::hoverFrame(rt::Event& e, int frame) {
    if (e.currentTarget) e.currentTarget->gotoAndStop(frame);
}

bool RootScreen::gameShowing() const { return root_ && root_->currentFrame() == 4 && GAME(); }

void RootScreen::laterInThisVisit(double ms, std::function<void()> fn) {
    const std::uint64_t visit = visit_;
    p.loop.setTimeout(ms, [this, visit, fn = std::move(fn)] {
        if (visit == 0 || visit != visit_ || !gameShowing()) return;
        fn();
    });
}

namespace {

using nlohmann::json;

nlohmann::json clipJson(const rt::ClipPtr& c) { return c ? nlohmann::json(c->name) : nlohmann::json(nullptr); }
nlohmann::json soundJson(const Sound& s) { return s ? nlohmann::json(s.asset()) : nlohmann::json(nullptr); }

}  // namespace

std::vector<std::string> RootScreen::fieldNames() const {
    return {"GAME",
            "Preloader",
            "Titlescreen",
            "PRELOADER",
            "backNumber",
            "confirmQuit_mc",
            "signInNUMBER",
            "PUBLISHER_ID",
            "adScaleFactor",
            "Interstitial_variabila",
            "gamelevel",
            "myArray",
            "randomGen",
            "ghiciteConsecutiv",
            "REALscore",
            "score",
            "score_hint",
            "score_google",
            "score_facebook",
            "score_tweeter",
            "score_variante_gresite",
            "google_apasat",
            "facebook_apasat",
            "tweeter_apasat",
            "hint_apasat",
            "varianta_gresita_apasata1",
            "varianta_gresita_apasata2",
            "varianta_gresita_apasata3",
            "rategamenow",
            "levelscore",
            "totalScore",
            "score_stickere",
            "final_score",
            "randomNum",
            "game_buttons",
            "wronganswer",
            "correctanswer",
            "camera",
            "cookie",
            "wind",
            "stop_wind",
            "titlescreen_next",
            "_timer",
            "timer_sound",
            "timpul",
            "greatjobSound",
            "fiveSound",
            "oneSound",
            "functions"};
}

std::optional<std::string> RootScreen::fieldAsJson(const std::string& n) const {
    using nlohmann::json;
    json v;
    if (n == "GAME")
        v = clipJson(GAME());
    else if (n == "Preloader")
        v = clipJson(Preloader());
    else if (n == "Titlescreen")
        v = clipJson(Titlescreen());
    else if (n == "PRELOADER")
        v = clipJson(PRELOADER());
    else if (n == "backNumber")
        v = numberJson<json>(backNumber);
    else if (n == "confirmQuit_mc")
        v = clipJson(confirmQuit_mc);
    else if (n == "signInNUMBER")
        v = numberJson<json>(signInNUMBER);
    else if (n == "PUBLISHER_ID")
        v = PUBLISHER_ID;
    else if (n == "adScaleFactor")
        v = numberJson<json>(adScaleFactor);
    else if (n == "Interstitial_variabila")
        v = numberJson<json>(Interstitial_variabila);
    else if (n == "gamelevel")
        v = numberJson<json>(gamelevel);
    else if (n == "myArray") {
        v = json::array();
        for (double d : myArray) v.push_back(numberJson<json>(d));
    } else if (n == "randomGen")
        v = randomGen.value();
    else if (n == "ghiciteConsecutiv")
        v = numberJson<json>(ghiciteConsecutiv);
    else if (n == "REALscore")
        v = REALscore.value();
    else if (n == "score")
        v = score.value();
    else if (n == "score_hint")
        v = score_hint.value();
    else if (n == "score_google")
        v = score_google.value();
    else if (n == "score_facebook")
        v = score_facebook.value();
    else if (n == "score_tweeter")
        v = score_tweeter.value();
    else if (n == "score_variante_gresite")
        v = score_variante_gresite.value();
    else if (n == "google_apasat")
        v = numberJson<json>(google_apasat);
    else if (n == "facebook_apasat")
        v = numberJson<json>(facebook_apasat);
    else if (n == "tweeter_apasat")
        v = numberJson<json>(tweeter_apasat);
    else if (n == "hint_apasat")
        v = numberJson<json>(hint_apasat);
    else if (n == "varianta_gresita_apasata1")
        v = numberJson<json>(varianta_gresita_apasata1);
    else if (n == "varianta_gresita_apasata2")
        v = numberJson<json>(varianta_gresita_apasata2);
    else if (n == "varianta_gresita_apasata3")
        v = numberJson<json>(varianta_gresita_apasata3);
    else if (n == "rategamenow")
        v = numberJson<json>(rategamenow);
    else if (n == "levelscore")
        v = levelscore.value();
    else if (n == "totalScore")
        v = totalScore.value();
    else if (n == "score_stickere")
        v = numberJson<json>(score_stickere);
    else if (n == "final_score")
        v = numberJson<json>(final_score);
    else if (n == "randomNum")
        v = randomNum.value();
    else if (n == "game_buttons")
        v = soundJson(game_buttons);
    else if (n == "wronganswer")
        v = soundJson(wronganswer);
    else if (n == "correctanswer")
        v = soundJson(correctanswer);
    else if (n == "camera")
        v = soundJson(camera);
    else if (n == "cookie")
        v = cookie ? json("tobrenna-") : json(nullptr);
    else if (n == "wind")
        v = soundJson(wind);
    else if (n == "stop_wind")
        v = stop_wind ? json(wind.asset()) : json(nullptr);
    else if (n == "titlescreen_next")
        v = soundJson(titlescreen_next);
    else if (n == "_timer")
        v = _timer ? json{{"running", _timer->running()}, {"delay", _timer->period()}} : json(nullptr);
    else if (n == "timer_sound")
        v = soundJson(timer_sound);
    else if (n == "timpul")
        v = timpul.value();
    else if (n == "greatjobSound")
        v = soundJson(greatjobSound);
    else if (n == "fiveSound")
        v = soundJson(fiveSound);
    else if (n == "oneSound")
        v = soundJson(oneSound);
    else if (n == "functions") {
        v = json::array();
        for (auto& f : functions) v.push_back(f.first);
    } else
        return std::nullopt;
    return v.dump();
}

}  // namespace tob
