/*
 * Builds and takes down the game's root object, joins its parts with callbacks and prints its
 * state by name. launch hangs the set-up functions on frames 2 to 4 of the root clip and then runs
 * startUp; when the splash clip ends, its library action moves the root on to the title. Where a
 * part needs something it holds no reference to, the ...Around functions give it lambdas that
 * reach it through the root. The field table turns each name into a getter that reads the live
 * root, and fieldNames and fieldAsJson both walk that table.
 */
#include "shell/root_screen.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "shell/keyboard_play.h"

namespace tob {

// Members are built in the order the header declares them: p, services, keyboard_, screen_, then
// the parts from their initialisers there. KeyboardPlay therefore receives a root whose screen_
// and parts do not exist yet, so its constructor may keep the reference but not use them.
RootScreen::RootScreen(PlatformBundle platform, ServiceClients clients)
    : p(std::move(platform)),
      services(clients),
      keyboard_(std::make_unique<KeyboardPlay>(*this, p.stage, p.library)),
      screen_(p.loop) {
    // The splash clip's last frame hands over to the title screen.
    p.library.setAction("splashFinished", [this](rt::Clip& splash) {
        // Stopped first, so the splash rests on its last frame while the root moves on.
        splash.stop();
        splashFinished();
    });
}

// Defined here and not in the header, because unique_ptr needs the complete KeyboardPlay to delete
// it. The name detached must stay the one titleSetup attaches under.
RootScreen::~RootScreen() {
    // What the platform could still call on a root that is gone is let go; its timeouts are
    // guarded by screen_.
    p.lifecycle.playKey.detach("keyboardPlay");
    services.ads.onFailedToReceive = nullptr;
    services.ads.onScreenDismissed = nullptr;
}

// The order matters: screen_ needs the root clip, the frame scripts must be in place before the
// root first reaches their frames, and startUp ends by sending root_ to frame 1. That frame has no
// script, since startUp does its work.
void RootScreen::launch() {
    root_ = rt::Clip::create("RootScreen", &p.library.get("RootScreen"), &p.library);
    screen_.setRoot(root_);
    root_->setFrameScript(2, [this] { titleSetup(); });
    root_->setFrameScript(3, [this] { preloaderSetup(); });
    root_->setFrameScript(4, [this] { gameSetup(); });
    p.stage.root().addChild(root_);
    startUp();
}

// Closes at most one overlay a call and returns whether it closed one, so each press of Back takes
// away one layer. The credits are tried only while backNumber is 1, from a level's set-up until a
// restart puts it back to 0.
bool RootScreen::closeOverlay() {
    if (soundSettings.closeSoundSettingsIfOpen()) return true;
    if (gameServices.closeOpeningIfShown()) return true;
    return backKey.backNumber == 1 && credits.closeIfShown();
}

// Called while the root is still being constructed, so these functions may only make lambdas, as
// they do here; the bodies run later, when every part exists. The lambdas fill Around by position,
// so their order must follow its declaration.
LevelSetup::Around RootScreen::levelSetupAround() {
    return {[this] {
                backKey.backNumber = 1;
                exitOnDeactivation.disarm();
                advertising.showINJOC();
            },
            [this] {
                exitOnDeactivation.disarm();
                advertising.preloadInterstitialAd();
            }};
}

// The panel name is asked for at each call, so the tally gets that of the question then in view.
Tally::Around RootScreen::tallyAround() {
    return {[this] { return questionView.panelName(); }};
}

Answering::Around RootScreen::answeringAround() {
    return {[this] { gameServices.unlockAchievementOf(questionView.correctName()); }};
}

// Again matched by position. The second lambda undoes what play set up for Back: the key handler
// goes, and backNumber 0 keeps closeOverlay away from the credits until the next level's set-up.
Restart::Around RootScreen::restartAround() {
    return {[this] { advertising.showAdInterfaces(); },
            [this] {
                p.lifecycle.keyDown.detach("handleKeyDown");
                backKey.backNumber = 0;
            },
            [this] { titleSounds.windAgain(); }, [this] { deck.dealNewGame(); }, [this] { showTitleProgress(); }};
}

// Goes by label while launch hung titleSetup on frame number 2, so the label and the number must
// keep meaning the same frame.
void RootScreen::splashFinished() { root_->gotoAndStop("Titlescreen"); }

// These four look the child up at each call instead of keeping it, since the root's children
// change with its frame. Callers must expect null, before launch and on other screens alike.
rt::ClipPtr RootScreen::GAME() const { return root_ ? root_->childPtr("GAME") : nullptr; }
rt::ClipPtr RootScreen::Preloader() const { return root_ ? root_->childPtr("Preloader") : nullptr; }
rt::ClipPtr RootScreen::Titlescreen() const { return root_ ? root_->childPtr("Titlescreen") : nullptr; }
rt::ClipPtr RootScreen::PRELOADER() const { return root_ ? root_->childPtr("PRELOADER") : nullptr; }

// The two panels are answered from the parts that own them, because they are children of the root
// only while shown; a plain child lookup would miss them when closed.
rt::ClipPtr RootScreen::rootObject(const std::string& name) const {
    if (name == "confirmQuit_mc") return backKey.confirmQuit_mc;
    if (name == "soundSettings_mc") return soundSettings.soundSettings_mc;
    return root_ ? root_->childPtr(name) : nullptr;
}

namespace {

using nlohmann::json;

// One overload for each kind of field the table prints. They must stand above the field templates,
// which find them by ordinary lookup.
json asJson(double v) { return numberJson<json>(v); }
json asJson(const Int32& v) { return v.value(); }
json asJson(const std::string& v) { return v; }
json asJson(const rt::ClipPtr& c) { return c ? json(c->name) : json(nullptr); }
json asJson(const Sound& s) { return s ? json(s.asset()) : json(nullptr); }
json asJson(const std::vector<double>& list) {
    // A default json is null; starting from an array makes an empty list print as [].
    json v = json::array();
    for (double d : list) v.push_back(asJson(d));
    return v;
}

// The game state by name, in declared order: what the driver's get prints.
struct Field {
    const char* name;
    std::function<json(const RootScreen&)> value;
};

template <class T>
Field field(const char* name, T RootScreen::*member) {
    return {name, [member](const RootScreen& r) { return asJson(r.*member); }};
}

// A field a part of the game owns.
template <class Part, class T>
Field field(const char* name, Part RootScreen::*part, T Part::*member) {
    // Reads as (r.*part).*member: first the part within the root, then the field within the part.
    return {name, [part, member](const RootScreen& r) { return asJson(r.*part.*member); }};
}

// Built once, on the first call, and shared by every root, which works because the entries hold
// member pointers or captureless getters and no values. Written-out lambdas serve the fields that
// need more than a plain read.
const std::vector<Field>& fields() {
    using R = RootScreen;
    static const std::vector<Field> table = {
        {"GAME", [](const R& r) { return asJson(r.GAME()); }},
        {"Preloader", [](const R& r) { return asJson(r.Preloader()); }},
        {"Titlescreen", [](const R& r) { return asJson(r.Titlescreen()); }},
        {"PRELOADER", [](const R& r) { return asJson(r.PRELOADER()); }},
        field("backNumber", &R::backKey, &BackKey::backNumber),
        field("confirmQuit_mc", &R::backKey, &BackKey::confirmQuit_mc),
        field("signInNUMBER", &R::gameServices, &GameServices::signInNUMBER),
        field("PUBLISHER_ID", &R::advertising, &Advertising::PUBLISHER_ID),
        field("adScaleFactor", &R::advertising, &Advertising::adScaleFactor),
        field("Interstitial_variabila", &R::advertising, &Advertising::Interstitial_variabila),
        field("gamelevel", &R::levelSetup, &LevelSetup::gamelevel),
        field("myArray", &R::deck, &Deck::myArray),
        field("randomGen", &R::deck, &Deck::randomGen),
        field("ghiciteConsecutiv", &R::scoring, &Scoring::ghiciteConsecutiv),
        field("REALscore", &R::scoring, &Scoring::REALscore),
        field("score", &R::scoring, &Scoring::score),
        field("score_hint", &R::scoring, &Scoring::score_hint),
        field("score_google", &R::scoring, &Scoring::score_google),
        field("score_facebook", &R::scoring, &Scoring::score_facebook),
        field("score_tweeter", &R::scoring, &Scoring::score_tweeter),
        field("score_variante_gresite", &R::scoring, &Scoring::score_variante_gresite),
        field("google_apasat", &R::scoring, &Scoring::google_apasat),
        field("facebook_apasat", &R::scoring, &Scoring::facebook_apasat),
        field("tweeter_apasat", &R::scoring, &Scoring::tweeter_apasat),
        field("hint_apasat", &R::scoring, &Scoring::hint_apasat),
        field("varianta_gresita_apasata1", &R::scoring, &Scoring::varianta_gresita_apasata1),
        field("varianta_gresita_apasata2", &R::scoring, &Scoring::varianta_gresita_apasata2),
        field("varianta_gresita_apasata3", &R::scoring, &Scoring::varianta_gresita_apasata3),
        field("rategamenow", &R::review, &ReviewPrompt::rategamenow),
        field("levelscore", &R::scoring, &Scoring::levelscore),
        field("totalScore", &R::scoring, &Scoring::totalScore),
        field("score_stickere", &R::scoring, &Scoring::score_stickere),
        field("final_score", &R::scoring, &Scoring::final_score),
        field("randomNum", &R::deck, &Deck::randomNum),
        field("game_buttons", &R::cues, &SoundCues::game_buttons),
        field("wronganswer", &R::cues, &SoundCues::wronganswer),
        field("correctanswer", &R::cues, &SoundCues::correctanswer),
        field("camera", &R::cues, &SoundCues::camera),
        {"cookie", [](const R& r) { return r.progress.cookie ? json(SavedProgress::kStoreName) : json(nullptr); }},
        field("wind", &R::titleSounds, &TitleSounds::wind),
        {"stop_wind",
         [](const R& r) {
             const TitleSounds& t = r.titleSounds;
             // stop_wind only decides between null and a name; the name printed is that of wind.
             return t.stop_wind ? json(t.wind.asset()) : json(nullptr);
         }},
        field("titlescreen_next", &R::titleSounds, &TitleSounds::titlescreen_next),
        {"_timer",
         [](const R& r) {
             const auto& timer = r.countdown._timer;
             // Null while there is no timer. The delay is a bare count in whatever unit period()
             // uses.
             return timer ? json{{"running", timer->running()}, {"delay", timer->period().count()}} : json(nullptr);
         }},
        field("timer_sound", &R::countdown, &Countdown::timer_sound),
        field("timpul", &R::countdown, &Countdown::timpul),
        field("greatjobSound", &R::scoring, &Scoring::greatjobSound),
        field("fiveSound", &R::scoring, &Scoring::fiveSound),
        field("oneSound", &R::scoring, &Scoring::oneSound),
        {"functions",
         [](const R& r) {
             json v = json::array();
             // Only the first half of each entry, its name, is printed, in the deck's own order.
             for (auto& f : r.deck.functions) v.push_back(f.first);
             return v;
         }},
    };
    return table;
}

}  // namespace

std::vector<std::string> RootScreen::fieldNames() const {
    std::vector<std::string> names;
    for (const Field& f : fields()) names.push_back(f.name);
    return names;
}

// An unknown name gives nullopt, while a known field with no value gives the text "null"; callers
// can tell the two apart.
std::optional<std::string> RootScreen::fieldAsJson(const std::string& name) const {
    for (const Field& f : fields())
        if (name == f.name) return f.value(*this).dump();
    return std::nullopt;
}

}  // namespace tob
