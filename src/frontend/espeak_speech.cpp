#include "frontend/espeak_speech.h"

#include <espeak-ng/speak_lib.h>

namespace tob {

EspeakSpeech::~EspeakSpeech() {
    if (started_) espeak_Terminate();
}

bool EspeakSpeech::start() {
    if (tried_) return started_;
    tried_ = true;
    if (!soundDevice_) return false;
    // Playback on the library's own audio thread: say() never waits for the voice.
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) <= 0) {
        log_.write("names are not read aloud: the speech library cannot start");
        return false;
    }
    started_ = true;
    if (espeak_SetVoiceByName("en") != EE_OK) log_.write("speech: no English voice; the default voice reads");
    return true;
}

void EspeakSpeech::say(const std::string& text) {
    if (text.empty() || !start()) return;
    espeak_Cancel();  // the newest word is the one the player asked for
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) != EE_OK)
        log_.write("speech: \"" + text + "\" could not be read aloud");
}

}  // namespace tob
