// The sound settings: a panel over the title screen or the game with three switches
// (the sound cues, the music, names read aloud), kept across runs in a store of their
// own, apart from the saved progress. A switched-off sound still plays, unheard.
#include "shell/root_screen.h"

namespace tob {

namespace {

struct SoundSwitch {
    const char* child;  // in the panel
    const char* key;    // in the settings store
    bool RootScreen::*field;
    const char* handler;
};
constexpr SoundSwitch kSwitches[] = {
    {"cues", "soundCues", &RootScreen::soundCuesOn, "toggleSoundCues"},
    {"music", "music", &RootScreen::musicOn, "toggleMusic"},
    {"readAloud", "readAloud", &RootScreen::readAloudOn, "toggleReadAloud"},
};

}  // namespace

void RootScreen::loadSoundSettings() {
    soundSettings = p.stores.open(kSoundSettingsStore);
    for (const SoundSwitch& s : kSwitches) {
        // Anything but a clear 0 leaves the switch on, as it is when nothing was stored.
        const std::optional<StoreValue> v = soundSettings ? soundSettings->get(s.key) : std::nullopt;
        const double* d = v ? std::get_if<double>(&*v) : nullptr;
        this->*s.field = !(d && *d == 0);
    }
    applySoundSettings();
    if (const rt::ClipDef* def = p.library.find("SoundSettings")) {
        soundSettings_mc = rt::Clip::create("soundSettings_mc", def, &p.library);
        for (const SoundSwitch& s : kSwitches) {
            rt::Clip* c = soundSettings_mc->child(s.child);
            if (c) c->buttonMode = true;
            attach(c, rt::ev::Click, s.handler, &RootScreen::toggleSoundSwitch);
            onTap(c, "gameclickbutton", &RootScreen::gameclickbutton);
        }
        rt::Clip* done = soundSettings_mc->child("done");
        if (done) done->buttonMode = true;
        onTap(done, "gameclickbutton", &RootScreen::gameclickbutton);
        onTap(done, "closeSoundSettings", &RootScreen::closeSoundSettings);
        hoverPair(done, "over_closeSoundSettings", "out_closeSoundSettings");
        showSoundSettings();
    }
}

void RootScreen::applySoundSettings() {
    p.sound.setSilenced(SoundGroup::Cues, !soundCuesOn);
    p.sound.setSilenced(SoundGroup::Music, !musicOn);
}

void RootScreen::showSoundSettings() {
    if (!soundSettings_mc) return;
    for (const SoundSwitch& s : kSwitches)
        if (rt::Clip* c = soundSettings_mc->child(s.child)) c->gotoAndStop(this->*s.field ? 2 : 1);
}

void RootScreen::wireSoundButton(rt::Clip* button) {
    if (!button) return;
    button->buttonMode = true;
    onTap(button, "gameclickbutton", &RootScreen::gameclickbutton);
    onTap(button, "openSoundSettings", &RootScreen::openSoundSettings);
    hoverPair(button, "over_openSoundSettings", "out_openSoundSettings");
}

void RootScreen::openSoundSettings(rt::Event&) {
    if (!soundSettings_mc) return;
    if (soundSettings_mc->parent()) soundSettings_mc->parent()->removeChild(soundSettings_mc.get());
    showSoundSettings();
    root_->addChild(soundSettings_mc);  // on top of everything the root shows
}

void RootScreen::closeSoundSettings(rt::Event&) { closeSoundSettingsIfOpen(); }

bool RootScreen::closeSoundSettingsIfOpen() {
    if (!soundSettings_mc || !soundSettings_mc->parent()) return false;
    soundSettings_mc->parent()->removeChild(soundSettings_mc.get());
    return true;
}

void RootScreen::toggleSoundSwitch(rt::Event& e) {
    for (const SoundSwitch& s : kSwitches) {
        if (!e.currentTarget || e.currentTarget->name != s.child) continue;
        this->*s.field = !(this->*s.field);
        if (soundSettings) {
            soundSettings->set(s.key, this->*s.field ? 1.0 : 0.0);
            soundSettings->commit();
        }
    }
    applySoundSettings();
    showSoundSettings();
}

}  // namespace tob
