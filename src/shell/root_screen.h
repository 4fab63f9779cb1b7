#pragma once
// RootScreen: the one object that lives for the whole run. It composes the game's parts
// (the saved progress and the game state read back from it, the exit on deactivation, the
// Back key, the sound cues and settings, the title's sounds, names read aloud, the
// countdown, the score, the hint and leaves, the answers, the tally, the restart, the
// deck, the question view and the level's set-up, the tutorial, the ads, the game
// services, sharing, the review prompt and the credits), each owning its fields and
// reaching the rest of the game through what it is given. Itself it keeps the four
// screens' set-ups and the game screen's wiring: its timeline's four frames are the four
// screens (splash, title, preloader, game). Its name table maps each field's name to the
// part that owns it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
#include "play/answering.h"
#include "play/countdown.h"
#include "play/hint_stickers.h"
#include "play/restart.h"
#include "play/scoring.h"
#include "play/tally.h"
#include "questions/deck.h"
#include "questions/level_setup.h"
#include "questions/question_view.h"
#include "runtime/clip.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"
#include "screen/exit_on_deactivation.h"
#include "screen/game_screen.h"
#include "screen/read_aloud.h"
#include "screen/saved_progress.h"
#include "screen/sound_cues.h"
#include "services/advertising.h"
#include "services/credits.h"
#include "services/game_services.h"
#include "services/review_prompt.h"
#include "services/sharing.h"
#include "shell/back_key.h"
#include "shell/game_state.h"
#include "shell/sound_settings.h"
#include "shell/title_sounds.h"
#include "tutorial/tutorial.h"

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

    // ---- Screens and start-up ----
    void startUp();
    void titleSetup();
    void preloaderSetup();
    void gameSetup();
    void splashFinished();
    void activatedez();
    void playgame(rt::Event& e);
    // The title screen's line on the saved game: the level to continue from, or that it is finished.
    void showTitleProgress();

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
    // What lies on top of a screen, closed by Back before anything else: the sound settings,
    // the best scores' card, the credits over the help panel.
    bool closeOverlay();

    // What the parts ask of the game around them, answered here.
    LevelSetup::Around levelSetupAround();
    Tally::Around tallyAround();
    Answering::Around answeringAround();
    Restart::Around restartAround();

    rt::ClipPtr root_;
    std::unique_ptr<KeyboardPlay> keyboard_;
    GameScreen screen_;  // guards every timeout the root sets

public:
    // ---- The game's parts, each with the fields it owns ----
    SavedProgress progress{p.stores};
    ExitOnDeactivation exitOnDeactivation{p.lifecycle, screen_};
    SoundCues cues{p.sound, screen_};
    SoundSettings soundSettings{p.stores, p.sound, p.library, screen_, cues};
    ReadAloud reader{p.speech, p.stage, screen_, soundSettings.readAloudOn};
    Countdown countdown{screen_, p.loop, p.stage, p.sound};
    Scoring scoring{screen_, p.sound};
    Advertising advertising{services.ads, p.settings, p.log, p.screen, countdown};
    BackKey backKey{p.lifecycle, p.library, screen_, advertising, [this] { return closeOverlay(); }};
    TitleSounds titleSounds{p.sound};
    Deck deck{screen_, p.random, progress.cookie};
    QuestionView questionView{screen_, p.catalogue, deck};
    Tutorial tutorial{screen_, countdown, scoring, questionView, reader, progress};
    GameServices gameServices{services.games, p.log, p.settings, p.catalogue, screen_, exitOnDeactivation,
                              backKey.confirmQuit_mc};
    Sharing sharing{screen_, p.links, p.settings, scoring, exitOnDeactivation};
    ReviewPrompt review{screen_, p.links, p.settings, countdown, exitOnDeactivation, progress};
    Credits credits{screen_, p.credits, cues};
    // The level's set-up owns the level, which the parts after it follow, and is given the
    // parts it sets up.
    LevelSetup levelSetup{screen_,
                          p.stage,
                          services.games,
                          review.rategamenow,
                          {countdown, scoring, hints, answering, restart, deck, questionView},
                          levelSetupAround()};
    HintAndStickers hints{screen_, p.sound, scoring, levelSetup.gamelevel};
    Tally tally{screen_, scoring, reader, progress, services.games, p.settings, p.log, tallyAround()};
    Answering answering{
        screen_,
        p.stage,
        countdown,
        scoring,
        tally,
        exitOnDeactivation,
        progress,
        services.games,
        p.settings,
        levelSetup.gamelevel,
        answeringAround(),
    };
    Restart restart{
        screen_, countdown, scoring, p.sound, services.games, progress, levelSetup.gamelevel, restartAround(),
    };
    GameStateLoad gameState{progress, deck, scoring, levelSetup.gamelevel, review, p.random, p.log};
};

template <class Arg>
void RootScreen::attach(rt::Clip* c, const std::string& type, const std::string& name, void (RootScreen::*fn)(Arg)) {
    attachHandler(c, type, name, this, fn);
}

}  // namespace tob
