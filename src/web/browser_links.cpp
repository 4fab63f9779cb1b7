/*
 * Passes web addresses on to the page to open; anything else is logged and dropped.
 */
#include "web/browser_links.h"

#include "web/page.h"

namespace tob {

void BrowserLinkOpener::open(const std::string& url, const std::string&) {
    if (!isWebAddress(url)) {
        log_.write("link refused: " + url);
        return;
    }
    page::openLink(url.c_str());
}

}  // namespace tob
