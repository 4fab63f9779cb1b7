#pragma once
#include <string>

namespace tob {

// Opens a web address in the system's browser or store app.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // window: "_blank" for a new window, "" for none named.
    virtual void open(const std::string& url, const std::string& window) = 0;
};

// Only http and https addresses with a host and no control characters or blanks are opened.
bool isWebAddress(const std::string& url);

}  // namespace tob
