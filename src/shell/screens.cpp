// The four screens' set-ups.
#include "shell/root_screen.h"

#include "shell/keyboard_play.h"

namespace tob {

using namespace std::chrono_literals;

void RootScreen::startUp() {
    backKey.makeDialog();
    gameServices.start();
    advertising.PUBLISHER_ID = p.settings.PUBLISHER_ID;
    advertising.adScaleFactor = p.screen.dpi / 160.0;
    exitOnDeactivation.arm();
    exitOnDeactivation.armOnActivation();
    p.stage.scaleMode = "exactFit";
    advertising.start();
    p.lifecycle.setIdleMode(IdleMode::KeepAwake);
    soundSettings.loadSoundSettings();
    root_->gotoAndStop(1);
}

void RootScreen::titleSetup() {
    root_->gotoAndStop(2);
    backKey.listen();
    // Keyboard play stays attached from here on, the quit dialog's time included: its keys
    // are never Back.
    p.lifecycle.playKey.attach("keyboardPlay", [this](KeyEvent& e) { keyboard().onKey(e); });
    gameState.resetToDefaults();
    cues.load();
    // The sounds taps play, readied ahead so that the first of each costs a tap no more
    // than the others (the music and the wind start with their screens).
    for (const char* cue : {"gamebuttons", "titlescreennext", "timersound", "aaacorrect", "aaawrong", "stickersound",
                            "great", "fivestars", "onestar", "shutter"})
        p.sound.prepareLater(cue);
    progress.open();
    gameState.loadStore();
    root_->off(rt::ev::EnterFrame, "star");
    root_->off(rt::ev::EnterFrame, "star_highscore");
    rt::Clip* play = Titlescreen() ? Titlescreen()->child("play_btn") : nullptr;
    if (play) play->buttonMode = true;
    onTap(play, "playgame", &RootScreen::playgame);
    titleSounds.startWind();
    attachHandler(play, rt::ev::Click, "titlescreen_next_sound", &titleSounds, &TitleSounds::titlescreen_next_sound);
    showTitleProgress();
    soundSettings.wireSoundButton(play ? Titlescreen()->child("sound_btn") : nullptr);
}

void RootScreen::showTitleProgress() {
    rt::Clip* line = Titlescreen() ? Titlescreen()->child("progress") : nullptr;
    if (!line) return;
    if (!(levelSetup.gamelevel > 0))
        line->setText("");  // a first game: the tutorial comes first
    else if (levelSetup.storedGameIsOver())
        // Short enough to keep clear of the music player beside it.
        line->setText("Game finished with " + numberText(scoring.REALscore) + " points.\nPlay shows your trophy.");
    else if (levelSetup.gamelevel == 1 && scoring.REALscore == 0)
        line->setText("A new game starts at level 1");
    else
        line->setText("Continue at level " + numberText(levelSetup.gamelevel) + " with " +
                      numberText(scoring.REALscore) + " points");
}

void RootScreen::preloaderSetup() {
    countdown.make();
    rt::ClipPtr pre = PRELOADER();
    if (!pre) return;
    rt::Clip* close = pre->child("closeAd");
    attachHandler(close, rt::ev::Click, "gotogame", &levelSetup, &LevelSetup::gotogame);
    cues.clickOn(close);
    attachHandler(close, rt::ev::MouseOut, "gotogame_out", &levelSetup, &LevelSetup::gotogame_out);
    attachHandler(close, rt::ev::MouseOver, "gotogame_over", &levelSetup, &LevelSetup::gotogame_over);
    rt::Clip* promo = pre->child("addsPre");
    if (promo) promo->buttonMode = true;
    attachHandler(promo, rt::ev::Click, "gotocapitalPre", &sharing, &Sharing::gotocapitalPre);
    cues.clickOn(promo);
}

void RootScreen::playgame(rt::Event&) {
    root_->gotoAndStop("PRELOADER");
    advertising.showAdPre();
    titleSounds.stopWind();
}

void RootScreen::activatedez() { exitOnDeactivation.arm(); }

}  // namespace tob
