#include "runtime/read_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rt {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at text[i...].
std::size_t digitsAt(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && isDigit(text[i + n])) ++n;
    return n;
}

// Whether the text is wholly a decimal number as readNumber takes it.
bool decimalShape(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t whole = digitsAt(text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        fraction = digitsAt(text, i + 1);
        i += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponent = digitsAt(text, i);
        if (exponent == 0) return false;
        i += exponent;
    }
    return i == text.size();
}

// Whole numbers through from_chars, which takes no sign but '-', no space and no prefix;
// the whole text must be read.
template <class T>
std::optional<T> readWhole(std::string_view text) {
    T n{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
    if (!decimalShape(text)) return std::nullopt;
    // The shape is checked; strtod rounds the digits (the browser's standard library has no
    // floating-point from_chars).
    const std::string s(text);
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    return v;
}

std::optional<int> readInteger(std::string_view text) { return readWhole<int>(text); }

std::optional<std::uint64_t> readWholeNumber(std::string_view text) { return readWhole<std::uint64_t>(text); }

}  // namespace rt
