#pragma once
// Names read aloud in the browser version, with the browser's own speech synthesis.
// A browser without it, or one that refuses, stays silent.
#include <string>

#include "platform/speech.h"

namespace tob {

class BrowserSpeech : public Speech {
public:
    void say(const std::string& text) override;
};

}  // namespace tob
