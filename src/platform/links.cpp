/*
 * Judges an address by its scheme in either letter case, the character right after it, and a scan
 * of every byte.
 */
#include "links.h"

#include <cctype>

namespace tob {

bool isWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (url.size() <= hostStart) return false;
    const char first = url[hostStart];
    if (first == '/' || first == '?' || first == '#' || first == ':') return false;
    // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace tob
