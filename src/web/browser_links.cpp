#include "web/browser_links.h"

#include <emscripten.h>

namespace tob {

void BrowserLinkOpener::open(const std::string& url, const std::string&) {
    if (!isWebAddress(url)) {
        log_.write("link refused: " + url);
        return;
    }
    // Always a new tab, with no way back into the game's page from it.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
}

}  // namespace tob
