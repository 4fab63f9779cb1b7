#pragma once
// RootScreen: the one object that lives for the whole run. It composes the game's parts
// (the countdown, the score, the hint and leaves, the ads, the deck and the question view),
// each owning its fields, and keeps the fields and handlers not yet moved into a part of
// their own; its timeline's four frames are the four screens (splash, title, preloader,
// game). Its name table maps each field's name to the part that owns it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

// The handlers reach the whole platform through the bundle, so its parts are complete here.
#include "platform/game_values.h"
#include "platform/lifecycle.h"
#include "platform/links.h"
#include "platform/number_text.h"
#include "platform/platform_bundle.h"
#include "platform/random_source.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "play/countdown.h"
#include "play/hint_stickers.h"
#include "play/scoring.h"
#include "questions/deck.h"
#include "questions/question_view.h"
#include "runtime/clip.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"
#include "screen/game_screen.h"
#include "services/advertising.h"

namespace tob {

class KeyboardPlay;
struct ControlWiring;

class RootScreen {
public:
    RootScreen(PlatformBundle platform, ServiceClients services);
    ~RootScreen();
    RootScreen(const RootScreen&) = delete;
    RootScreen& operator=(const RootScreen&) = delete;

    // Builds the root clip on the stage and runs the start-up; the splash then plays.
    void launch();
    rt::Clip& clip() { return *root_; }
    rt::ClipPtr clipPtr() { return root_; }
    // A root clip field or a child of the root by its name (for dotted paths).
    rt::ClipPtr rootObject(const std::string& name) const;
    // A field of the game state by its name, as JSON text (not-a-number as null).
    std::optional<std::string> fieldAsJson(const std::string& name) const;
    std::vector<std::string> fieldNames() const;

    // ---- Game state, in declared order ----
    rt::ClipPtr GAME() const;
    rt::ClipPtr Preloader() const;
    rt::ClipPtr Titlescreen() const;
    rt::ClipPtr PRELOADER() const;
    double backNumber = kEmptyNumber;
    rt::ClipPtr confirmQuit_mc;
    double signInNUMBER = kEmptyNumber;
    double gamelevel = kEmptyNumber;
    double rategamenow = kEmptyNumber;
    Sound game_buttons;
    Sound wronganswer;
    Sound correctanswer;
    Sound camera;
    std::shared_ptr<KeyValueStore> cookie;
    Sound wind;
    std::shared_ptr<SoundChannel> stop_wind;
    Sound titlescreen_next;

    // ---- Screens and start-up ----
    void startUp();
    void titleSetup();
    void preloaderSetup();
    void gameSetup();
    void splashFinished();
    void handleKeyDown(KeyEvent& e);
    void yesTapped(rt::Event& e);
    void noTapped(rt::Event* e);
    void deactivare(LifecycleEvent& e);
    void activare(LifecycleEvent& e);
    void activatedez();
    void playgame(rt::Event& e);
    void titlescreen_next_sound(rt::Event& e);
    void armExitOnDeactivation();
    void disarmExitOnDeactivation();
    bool exitArmed() const;

    // ---- Game state and saved progress ----
    void resetToDefaults();
    void loadStore();
    void checkSavedPosition(const std::set<std::string>& badKeys);
    bool launchLoad_ = true;  // the store has not been read yet in this run
    void storeNumber(const std::string& key, double value);

    // ---- Sound settings: the player's switches, kept in a store of their own ----
    static constexpr const char* kSoundSettingsStore = "tobrenna-settings";
    bool soundCuesOn = true;
    bool musicOn = true;
    bool readAloudOn = true;
    std::shared_ptr<KeyValueStore> soundSettings;
    rt::ClipPtr soundSettings_mc;  // the panel, put over the screen while open
    void loadSoundSettings();
    void applySoundSettings();
    void showSoundSettings();
    void wireSoundButton(rt::Clip* button);
    void openSoundSettings(rt::Event& e);
    void closeSoundSettings(rt::Event& e);
    // Takes the panel off the screen; returns whether it was open (Back closes it first).
    bool closeSoundSettingsIfOpen();
    void toggleSoundSwitch(rt::Event& e);
    // Names read aloud: an answer held for kHoldToRead, and the result panel's animal.
    static constexpr rt::Duration kHoldToRead = std::chrono::milliseconds(500);
    std::uint64_t holdPresses = 0;  // tells a press from the next one on the same answer
    void readAloud(const std::string& text);
    void wireHoldToRead();
    void holdToRead(rt::Event& e);

    // ---- Sound cues ----
    void gameclickbutton(rt::Event& e);
    void gamewrongbutton(rt::Event& e);
    void gamecorrectbutton(rt::Event& e);
    void camera_shutter(rt::Event& e);

    // ---- Questions ----
    void gotogame(rt::Event& e);
    void gotogame_over(rt::Event& e);
    void gotogame_out(rt::Event& e);
    void nextF(rt::Event& e);
    void nextF_over(rt::Event& e);
    void nextF_out(rt::Event& e);

    // ---- Play ----
    void delaycorrect();
    void showFinishedBoard();
    void variante(rt::Event& e);
    void variante_gresiteunu(rt::Event& e);
    void variante_gresitedoi(rt::Event& e);
    void variante_gresitetrei(rt::Event& e);
    void wrongAnswer(double& flag, rt::Clip* button);
    // The marks on tried answers go at every level's set-up.
    void clearAnswerMarks();
    void mouse_over_variante(rt::Event& e);
    void mouse_out_variante(rt::Event& e);
    void delay_Gamelevel();
    void go_to_first_frame(rt::Event& e);
    void OVER_go_to_first_frame(rt::Event& e);
    void OUT_go_to_first_frame(rt::Event& e);
    void tryyes(rt::Event& e);
    void tryno(rt::Event& e);
    void endOfGame();
    bool storedGameIsOver() const;
    // The title screen's line on the saved game: the level to continue from, or that it is finished.
    void showTitleProgress();

    // ---- Tutorial ----
    void armTutorial();
    void showHint1();
    void click_close_tutorial1(rt::Event& e);
    void click_close_tutorial2(rt::Event& e);
    void click_close_tutorial3(rt::Event& e);
    void click_close_tutorial5(rt::Event& e);

    // ---- Services ----
    void onSignedIn();
    void onSignInFailed();
    void onSignedOut();
    void gotoLeaderboards(rt::Event& e);
    void gotoachievements(rt::Event& e);
    // The card that says the best scores are on their way, over the game from the tap on
    // their button (shown pressed meanwhile) until they are asked for; Back takes it away
    // and with it the view still to come.
    void showOpening(const std::string& text, const std::string& button);
    void hideOpening();
    bool closeOpeningIfShown();
    std::uint64_t viewsAsked = 0;  // the last asked for; a later tap or Back makes an older one stale
    void unlockAchievementOf(const std::string& correctName);
    void tweeter(rt::Event& e);
    void facebook(rt::Event& e);
    void google(rt::Event& e);
    void share(rt::Event& e, const std::string& url, double& flag, double bonus);
    void gotocapitalPre(rt::Event& e);
    void gotocapital(rt::Event& e);
    void gotoflag(rt::Event& e);
    void gomoregames(rt::Event& e);
    void likefbpage(rt::Event& e);
    void duteinhelp(rt::Event& e);
    void iesidinhelp(rt::Event& e);
    void ratenow(rt::Event& e);
    void ratelater(rt::Event& e);
    std::string shareLinkTwitter() const;
    std::string shareLinkFacebook() const;
    std::string shareLinkGoogle() const;
    void wireCredits();
    void showCreditsPage(int page);

    // ---- Attaching handlers, the one way: under the handler's own name, so attaching it again
    // has no effect and detaching names it; nothing happens when the object is absent ----
    template <class Arg>
    void attach(rt::Clip* c, const std::string& type, const std::string& name, void (RootScreen::*fn)(Arg));
    template <class Arg>
    void onTap(rt::Clip* c, const std::string& name, void (RootScreen::*fn)(Arg)) {
        attach(c, rt::ev::Click, name, fn);
    }
    // A hover pair: frame 2 while the pointer is over the control, frame 1 after.
    void hoverPair(rt::Clip* c, const std::string& overName, const std::string& outName) {
        GameScreen::hoverPair(c, overName, outName);
    }

    // ---- The game screen's objects (all safe when the object is absent), as GameScreen has them ----
    GameScreen& screen() { return screen_; }
    rt::Clip* game(const std::string& path) const { return screen_.game(path); }
    void show(const std::string& path, bool visible = true) { screen_.show(path, visible); }
    void hide(const std::string& path) { screen_.hide(path); }
    void setText(const std::string& path, const std::string& text) { screen_.setText(path, text); }
    std::string textOf(const std::string& path) const { return screen_.textOf(path); }
    void showNumber(const std::string& path, double value, double& shownValue) {
        screen_.showNumber(path, value, shownValue);
    }
    static void hoverFrame(rt::Event& e, int frame) { GameScreen::hoverFrame(e, frame); }
    void later(rt::Duration delay, std::function<void()> fn) { screen_.later(delay, std::move(fn)); }
    void laterInThisVisit(rt::Duration delay, std::function<void()> fn) {
        screen_.laterInThisVisit(delay, std::move(fn));
    }
    bool gameShowing() const { return screen_.gameShowing(); }

    PlatformBundle p;
    ServiceClients services;
    // Keyboard play: keys standing in for taps, and the focus ring.
    KeyboardPlay& keyboard() { return *keyboard_; }

private:
    void wireGameScreen();
    // Attaches a control's handlers, by name, in the order its wiring lists them.
    using Handler = std::function<void(rt::Event&)>;
    void wireControl(rt::Clip* c, const ControlWiring& wiring, const std::map<std::string, Handler>& handlers);
    // The game screen's handlers by the names the wiring gives them.
    std::map<std::string, Handler> gameHandlers();

    rt::ClipPtr root_;
    std::unique_ptr<KeyboardPlay> keyboard_;
    GameScreen screen_;  // guards every timeout the root sets

public:
    // ---- The game's parts, each with the fields it owns ----
    Countdown countdown{screen_, p.loop, p.stage, p.sound};
    Scoring scoring{screen_, p.sound};
    HintAndStickers hints{screen_, p.sound, scoring, gamelevel};
    Advertising advertising{services.ads, p.settings, p.log, p.screen, countdown};
    Deck deck{screen_, p.random, cookie};
    QuestionView questionView{screen_, p.catalogue, deck};

private:
    int creditsPage_ = 0;
};

template <class Arg>
void RootScreen::attach(rt::Clip* c, const std::string& type, const std::string& name, void (RootScreen::*fn)(Arg)) {
    attachHandler(c, type, name, this, fn);
}

}  // namespace tob
