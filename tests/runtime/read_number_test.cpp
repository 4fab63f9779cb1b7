// The one way numbers are read from text: all of the text is a number, or it is refused.
#include "runtime/read_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/number_text.h"

namespace {

using rt::readInteger;
using rt::readNumber;
using rt::readWholeNumber;

TEST(ReadNumber, ReadsDecimalNumbersAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    // An empty {} on the right means the text is refused. The two ends of a double's range differ:
    // 1e999 is too large and refused, while 1e-400 is too small and gives 0.
    const Case cases[] = {
        {"0", 0},          {"280", 280},      {"-50", -50},        {"2.5", 2.5},       {".5", 0.5},
        {"2.", 2},         {"-0.25", -0.25},  {"1e3", 1000},       {"2.5E-2", 0.025},  {"1e+21", 1e21},
        {"007", 7},        {"1e-400", 0},  // too small for a double: read as the nearest, 0
        {"", {}},          {"3x", {}},        {"x3", {}},          {" 3", {}},         {"3 ", {}},
        {"+3", {}},        {"-", {}},         {".", {}},           {"-.", {}},         {"1e", {}},
        {"1e+", {}},       {"e5", {}},        {"1.2.3", {}},       {"1,5", {}},        {"0x10", {}},
        {"inf", {}},       {"Infinity", {}},  {"NaN", {}},         {"nan", {}},        {"1e999", {}},
        {"--1", {}},       {"3\n", {}},       {"\t3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.number) << "\"" << c.text << "\"";
    // A text with a NUL inside is not read up to the NUL.
    EXPECT_EQ(readNumber(std::string("3\0" "5", 3)), std::nullopt);
}

TEST(ReadNumber, ReadsBackEveryFiniteNumberAsItIsWritten) {
    // Values that show up any lost digit: 0.1 + 0.2 differs from 0.3 only in its 17th digit,
    // 5e-324 and 1.7976931348623157e308 are the smallest and largest positive doubles, and
    // 4503599627370497 is 2^52 + 1. The comparison is exact, with no tolerance.
    for (double v : {0.1, 1.0 / 3, 0.1 + 0.2, 123.456, -1e-7, 5e-324, 1.7976931348623157e308, 1e21, -2147483648.0,
                     4503599627370497.0})
        EXPECT_EQ(readNumber(tob::numberText(v)), v) << tob::numberText(v);
}

TEST(ReadNumber, WholeNumbersTakeOnlyDigitsWithinTheirRange) {
    struct Case {
        const char* text;
        std::optional<int> integer;
        std::optional<std::uint64_t> whole;
    };
    // The limit belongs to the type asked for: 2147483648 is one more than an int holds but fits
    // 64 bits, and 18446744073709551616, which is 2^64, is refused by both instead of wrapping to
    // 0. A minus sign makes a number unfit for readWholeNumber, and 3.0 and 1e3 are refused though
    // their values are whole.
    const Case cases[] = {
        {"0", 0, 0},
        {"3", 3, 3},
        {"-3", -3, {}},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", std::numeric_limits<int>::min(), {}},
        {"2147483648", {}, 2147483648u},
        {"18446744073709551615", {}, std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", {}, {}},
        {"", {}, {}},
        {"3x", {}, {}},
        {" 3", {}, {}},
        {"3 ", {}, {}},
        {"+3", {}, {}},
        {"0x10", {}, {}},
        {"3.0", {}, {}},
        {"1e3", {}, {}},
        {"-", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readInteger(c.text), c.integer) << "\"" << c.text << "\"";
        EXPECT_EQ(readWholeNumber(c.text), c.whole) << "\"" << c.text << "\"";
    }
}

}  // namespace
