#include "web/browser_speech.h"

#include <emscripten.h>

namespace {

// The newest word cuts the one being read, as on the desktop.
EM_JS(void, tobrenna_say, (const char* text), {
    try {
        if (!('speechSynthesis' in window) || typeof SpeechSynthesisUtterance == = 'undefined') return;
        window.speechSynthesis.cancel();
        const words = new SpeechSynthesisUtterance(UTF8ToString(text));
        words.lang = 'en';
        window.speechSynthesis.speak(words);
    } catch (e) {}
});

}  // namespace

namespace tob {

void BrowserSpeech::say(const std::string& text) {
    if (!text.empty()) tobrenna_say(text.c_str());
}

}  // namespace tob
