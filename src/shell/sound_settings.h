#pragma once
// The sound settings: a panel over the title screen or the game with three switches
// (the sound cues, the music, names read aloud), kept across runs in a store of their
// own, apart from the saved progress. A switched-off sound still plays, unheard.
#include <memory>

#include "platform/sound.h"
#include "platform/store.h"
#include "runtime/clip.h"
#include "runtime/library.h"
#include "screen/game_screen.h"
#include "screen/sound_cues.h"

namespace tob {

class SoundSettings {
public:
    static constexpr const char* kSoundSettingsStore = "tobrenna-settings";

    SoundSettings(StoreProvider& stores, SoundSystem& sound, rt::Library& library, GameScreen& screen,
                  SoundCues& cues)
        : stores_(stores), sound_(sound), library_(library), screen_(screen), cues_(cues) {}

    // At start-up: the switches read back, the panel made.
    void loadSoundSettings();
    void applySoundSettings();
    void showSoundSettings();
    void wireSoundButton(rt::Clip* button);
    void openSoundSettings(rt::Event& e);
    void closeSoundSettings(rt::Event& e);
    // Takes the panel off the screen; returns whether it was open (Back closes it first).
    bool closeSoundSettingsIfOpen();
    void toggleSoundSwitch(rt::Event& e);

    bool soundCuesOn = true;
    bool musicOn = true;
    bool readAloudOn = true;
    rt::ClipPtr soundSettings_mc;  // the panel, put over the screen while open

private:
    StoreProvider& stores_;
    SoundSystem& sound_;
    rt::Library& library_;
    GameScreen& screen_;
    SoundCues& cues_;
    std::shared_ptr<KeyValueStore> store_;  // the switches, kept apart from the saved progress
};

}  // namespace tob
