/*
 * Keeps the player's three sound switches and the panel that shows them. Loading reads each switch
 * from the store, silences the sound groups to match and builds the panel, which stays off the
 * stage until the title's sound button opens it. A tap on a switch flips its field, saves it, then
 * applies and redraws them all. One table drives loading, wiring, drawing and toggling, so the
 * four stay in step.
 */
#include "shell/sound_settings.h"

namespace tob {

namespace {

// The handler is only the name the tap is attached under; every row runs the same
// toggleSoundSwitch.
struct SoundSwitch {
    const char* child;  // in the panel
    const char* key;    // in the settings store
    bool SoundSettings::*field;
    const char* handler;
};
constexpr SoundSwitch kSwitches[] = {
    {"cues", "soundCues", &SoundSettings::soundCuesOn, "toggleSoundCues"},
    {"music", "music", &SoundSettings::musicOn, "toggleMusic"},
    {"readAloud", "readAloud", &SoundSettings::readAloudOn, "toggleReadAloud"},
};

}  // namespace

void SoundSettings::loadSoundSettings() {
    store_ = stores_.open(kSoundSettingsStore);
    for (const SoundSwitch& s : kSwitches) {
        // Anything but a clear 0 leaves the switch on, as it is when nothing was stored.
        const std::optional<StoreValue> v = store_ ? store_->get(s.key) : std::nullopt;
        // A value of another type gives null here and so counts as on: a stored 0 is off, while 1,
        // a text or nothing is on.
        const double* d = v ? std::get_if<double>(&*v) : nullptr;
        this->*s.field = !(d && *d == 0);
    }
    // Done before the panel is looked for, so the stored choices hold even if the library has no
    // such clip.
    applySoundSettings();
    if (const rt::ClipDef* def = library_.find("SoundSettings")) {
        soundSettings_mc = rt::Clip::create("soundSettings_mc", def, &library_);
        for (const SoundSwitch& s : kSwitches) {
            rt::Clip* c = soundSettings_mc->child(s.child);
            if (c) c->buttonMode = true;
            attachHandler(c, rt::ev::Click, s.handler, this, &SoundSettings::toggleSoundSwitch);
            cues_.clickOn(c);
        }
        rt::Clip* done = soundSettings_mc->child("done");
        if (done) done->buttonMode = true;
        cues_.clickOn(done);
        attachHandler(done, rt::ev::Click, "closeSoundSettings", this, &SoundSettings::closeSoundSettings);
        GameScreen::hoverPair(done, "over_closeSoundSettings", "out_closeSoundSettings");
        showSoundSettings();
    }
}

// Read aloud has no group to silence; the code that speaks checks readAloudOn itself.
void SoundSettings::applySoundSettings() {
    sound_.setSilenced(SoundGroup::Cues, !soundCuesOn);
    sound_.setSilenced(SoundGroup::Music, !musicOn);
}

// Frame 2 of a switch shows it on, frame 1 off.
void SoundSettings::showSoundSettings() {
    if (!soundSettings_mc) return;
    for (const SoundSwitch& s : kSwitches)
        if (rt::Clip* c = soundSettings_mc->child(s.child)) c->gotoAndStop(this->*s.field ? 2 : 1);
}

void SoundSettings::wireSoundButton(rt::Clip* button) {
    if (!button) return;
    button->buttonMode = true;
    cues_.clickOn(button);
    attachHandler(button, rt::ev::Click, "openSoundSettings", this, &SoundSettings::openSoundSettings);
    GameScreen::hoverPair(button, "over_openSoundSettings", "out_openSoundSettings");
}

void SoundSettings::openSoundSettings(rt::Event&) {
    if (!soundSettings_mc) return;
    // Taken off first, so that opening an open panel brings it to the top.
    if (soundSettings_mc->parent()) soundSettings_mc->parent()->removeChild(soundSettings_mc.get());
    showSoundSettings();
    screen_.root().addChild(soundSettings_mc);  // on top of everything the root shows
}

void SoundSettings::closeSoundSettings(rt::Event&) { closeSoundSettingsIfOpen(); }

// Having a parent is what counts as open. The false return lets Back go on to the next overlay,
// and the member pointer keeps the removed panel for its next opening.
bool SoundSettings::closeSoundSettingsIfOpen() {
    if (!soundSettings_mc || !soundSettings_mc->parent()) return false;
    soundSettings_mc->parent()->removeChild(soundSettings_mc.get());
    return true;
}

void SoundSettings::toggleSoundSwitch(rt::Event& e) {
    for (const SoundSwitch& s : kSwitches) {
        // Told apart by the clip the handler sits on, so its name must equal the row's child name.
        if (!e.currentTarget || e.currentTarget->name != s.child) continue;
        this->*s.field = !(this->*s.field);
        if (store_) {
            // Saved as a double because loading accepts no other type. Without a store the change
            // lasts for this run only.
            store_->set(s.key, this->*s.field ? 1.0 : 0.0);
            store_->commit();
        }
    }
    applySoundSettings();
    showSoundSettings();
}

}  // namespace tob
