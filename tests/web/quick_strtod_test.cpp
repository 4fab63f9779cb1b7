// The browser build's strtod (src/web/quick_strtod.cpp) gives the C library's double and
// end for every text: linked here in strtod's place as there, against the C library's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

extern "C" double __real_strtod(const char* text, char** end);
extern "C" double __wrap_strtod(const char* text, char** end);

namespace {

void expectSame(const std::string& text) {
    char* quickEnd = nullptr;
    char* libraryEnd = nullptr;
    const double quick = __wrap_strtod(text.c_str(), &quickEnd);
    const double library = __real_strtod(text.c_str(), &libraryEnd);
    if (std::isnan(library)) {
        EXPECT_TRUE(std::isnan(quick)) << text;
    } else {
        // Bit for bit: the sign of a zero included.
        EXPECT_EQ(0, std::memcmp(&quick, &library, sizeof quick)) << text << ": " << quick << " against " << library;
    }
    EXPECT_EQ(quickEnd - text.c_str(), libraryEnd - text.c_str()) << text;
}

TEST(QuickStrtod, GivesTheLibrarysNumberAndEnd) {
    const char* cases[] = {
        // what the art and the catalogue hold
        "0", "-0", "12", "12.5", "-3.25", "0.35", "1280", "0.1", "0.2", "0.3", "-0.0", "007", "1e3", "2.5E-3",
        "1e+22", "1e22", "1e-22", "123456789012345", "0.123456789012345", "9007199254740993", "12.5,", "7]",
        // beyond the quick way: many digits, large powers, the C library's other forms
        "1234567890123456789", "0.1234567890123456789", "1e23", "1e-23", "1e308", "1e309", "1e-400", "4.9e-324",
        "0e999", "0e24", "-0e-23", "0.00000000000000000000000001", "1.7976931348623157e308", " 12", "+12", ".5", "1.", "1e", "1e+",
        "-", "", "0x1p3", "0x10", "inf", "-Infinity", "nan", "1x", "1.5e3e4", "100000000000000000000000",
        "12.50000000000000000000"};
    for (const char* text : cases) expectSame(text);
}

TEST(QuickStrtod, AgreesOnManyDecimals) {
    // Short decimals of every size the art uses and a few more, signs and exponents mixed.
    std::mt19937_64 random(42);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + int(random() % 17);
        std::string text = random() % 3 == 0 ? "-" : "";
        std::string number;
        for (int d = 0; d < digits; ++d) number += char('0' + random() % 10);
        const size_t point = random() % (number.size() + 1);
        if (point < number.size()) number.insert(point == 0 ? 1 : point, ".");
        text += number;
        if (random() % 4 == 0) text += "e" + std::to_string(int(random() % 60) - 30);
        expectSame(text);
    }
}

}  // namespace
