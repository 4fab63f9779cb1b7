#include "web/browser_speech.h"

#include <emscripten.h>

namespace {

// The newest word cuts the one being read, as on the desktop. The body is JavaScript:
// the formatter would split its operators, so it stays as written.
// clang-format off
EM_JS(void, tobrenna_say, (const char* text), {
    try {
        if (!('speechSynthesis' in window) || !('SpeechSynthesisUtterance' in window)) return;
        window.speechSynthesis.cancel();
        const words = new SpeechSynthesisUtterance(UTF8ToString(text));
        words.lang = 'en';
        window.speechSynthesis.speak(words);
    } catch (e) {}
});
// clang-format on

}  // namespace

namespace tob {

void BrowserSpeech::say(const std::string& text) {
    if (!text.empty()) tobrenna_say(text.c_str());
}

}  // namespace tob
