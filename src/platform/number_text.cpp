#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tob {

std::string shortestNumberText(double v) {
    // The fewest significant digits that read back as v, found through printf's %e.
    char sci[64];
    for (int precision = 0; precision <= 17; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, v);
        if (std::strtod(sci, nullptr) == v) break;
    }
    // sci is [-]d[.ddd]e[+-]xx: its digits and exponent give the fixed form too.
    const std::string s(sci);
    const size_t e = s.find('e');
    const bool negative = s[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
    const int exponent = std::atoi(s.c_str() + e + 1);
    // The fixed form with as many decimals as those digits need, as printf's %f writes it
    // (whole numbers in all their exact digits).
    const int decimals = std::max(0, int(digits.size()) - 1 - exponent);
    std::vector<char> buf(size_t(std::max(0, exponent)) + size_t(decimals) + 8);
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals, negative ? -v : v);
    const std::string fixed(buf.data());
    // The scientific form as to_chars writes it: at least two exponent digits.
    std::string scientific = digits.substr(0, 1);
    if (digits.size() > 1) scientific += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp;
    const std::string& best = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + best : best;
}

std::string numberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";  // also -0
    const bool plain = v == std::floor(v) && std::abs(v) < 1e21;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buf[400];
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    // A standard library without floating-point to_chars (the browser build's).
    if (plain) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    return shortestNumberText(v);
#endif
}

}  // namespace tob
