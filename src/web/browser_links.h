#pragma once
// Opening web addresses from the browser version: a new tab, http and https only.
#include <string>

#include "platform/lifecycle.h"
#include "platform/links.h"

namespace tob {

class BrowserLinkOpener : public LinkOpener {
public:
    explicit BrowserLinkOpener(DebugLog& log) : log_(log) {}
    void open(const std::string& url, const std::string& window) override;

private:
    DebugLog& log_;
};

}  // namespace tob
