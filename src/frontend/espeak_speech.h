#pragma once
// Names read aloud on the desktop with the espeak-ng library, through its own audio
// output. Started at the first word, not before; where there is no sound device, or
// the library cannot start, every word passes in silence and nothing is reported twice.
#include <string>

#include "platform/lifecycle.h"
#include "platform/speech.h"

namespace tob {

class EspeakSpeech : public Speech {
public:
    // soundDevice: whether the game's own sound reached a device; without one the voice
    // would have nowhere to go either.
    EspeakSpeech(DebugLog& log, bool soundDevice) : log_(log), soundDevice_(soundDevice) {}
    ~EspeakSpeech() override;
    EspeakSpeech(const EspeakSpeech&) = delete;
    EspeakSpeech& operator=(const EspeakSpeech&) = delete;

    void say(const std::string& text) override;

private:
    bool start();

    DebugLog& log_;
    bool soundDevice_;
    bool tried_ = false;
    bool started_ = false;
};

}  // namespace tob
