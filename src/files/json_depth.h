#pragma once
// How deep the objects and lists of a JSON text nest, found in one pass over the text before
// it is parsed, so that a file nested too deep for anything that walks it is refused first.
#include <cstddef>
#include <string_view>

namespace tob {

// True when the text's objects and lists nest more than maxDepth deep. Strings and comments
// (// and /* */) are passed over; the text need not be valid JSON.
inline bool nestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

}  // namespace tob
