// strtod for the browser build, linked in its place (--wrap=strtod). The C library's own
// works in 128-bit long doubles, which WebAssembly does in software: reading the screens'
// art, with its thousands of numbers like 12.5, took a phone a large part of its start.
// A number of at most 15 digits and a power of ten up to 22 each way is a double exactly
// rounded by one multiplication or division (both numbers are exact in a double), the
// same double the C library gives; anything else goes to the C library.
#include <cstdint>
#include <cstdlib>

extern "C" double __real_strtod(const char* text, char** end);

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxDigits = 15;  // below 2^53 whatever they are
constexpr int kMaxPower = 22;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" double __wrap_strtod(const char* text, char** end) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (!isDigit(*p)) return __real_strtod(text, end);  // spaces, a sign, ".5", inf, nan
    std::uint64_t digits = 0;
    int count = 0;  // significant digits taken (leading zeros aside)
    int power = 0;  // of ten, by the digits after the point
    for (; isDigit(*p); ++p) {
        if (digits == 0 && *p == '0') continue;
        if (++count > kMaxDigits) return __real_strtod(text, end);
        digits = digits * 10 + std::uint64_t(*p - '0');
    }
    if (*p == 'x' || *p == 'X') return __real_strtod(text, end);  // hexadecimal
    if (*p == '.') {
        ++p;
        if (!isDigit(*p)) return __real_strtod(text, end);
        for (; isDigit(*p); ++p) {
            --power;
            if (digits == 0 && *p == '0') continue;
            if (++count > kMaxDigits) return __real_strtod(text, end);
            digits = digits * 10 + std::uint64_t(*p - '0');
        }
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool below = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        if (!isDigit(*q)) return __real_strtod(text, end);
        int exponent = 0;
        for (; isDigit(*q); ++q) {
            if (exponent > 1000) return __real_strtod(text, end);
            exponent = exponent * 10 + (*q - '0');
        }
        power += below ? -exponent : exponent;
        p = q;
    }
    double value = 0;  // a zero stays a zero, whatever its power
    if (digits != 0) {
        if (power > kMaxPower || power < -kMaxPower) return __real_strtod(text, end);
        value = double(digits);
        if (power > 0) value *= kPowersOfTen[power];
        if (power < 0) value /= kPowersOfTen[-power];
    }
    if (end) *end = const_cast<char*>(p);
    return negative ? -value : value;
}
