#pragma once
// Checking and mending UTF-8 text that comes from outside (files, scripts).
#include <string>
#include <string_view>

namespace tob {

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms,
// no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// The same text with each byte that is not part of a well-formed sequence replaced by U+FFFD.
std::string mendUtf8(std::string_view text);

}  // namespace tob
