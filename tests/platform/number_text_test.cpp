// The one way numbers become text: screens, saved store, log and driver lines agree.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

struct Case {
    double value;
    const char* text;
};

TEST(NumberText, WritesWholeNumbersPlainAndOthersInTheirShortestExactForm) {
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {280, "280"},
        {-50, "-50"},
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {1e15, "1000000000000000"},  // a whole number never turns into an exponent below 1e21
        {9007199254740993.0, "9007199254740992"},
        {1e21, "1e+21"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},  // every digit that tells it from 0.3
        {1.0 / 3, "0.3333333333333333"},
        {-2.5, "-2.5"},
        {123.456, "123.456"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(tob::numberText(c.value), c.text) << "for " << c.text;
}

TEST(NumberText, ReadsBackAsTheSameNumber) {
    for (double v : {0.1, 1.0 / 3, 123.456, -1e-7, 5e-324, 1.7976931348623157e308, 1e21, 4503599627370497.0})
        EXPECT_EQ(std::strtod(tob::numberText(v).c_str(), nullptr), v) << tob::numberText(v);
}

TEST(NumberText, JsonCarriesTheSameDigitsAndNullForWhatJsonCannotHold) {
    using nlohmann::json;
    EXPECT_EQ(tob::numberJson<json>(280).dump(), "280");
    EXPECT_TRUE(tob::numberJson<json>(280).is_number_integer());
    EXPECT_EQ(tob::numberJson<json>(0.1 + 0.2).dump(), "0.30000000000000004");
    EXPECT_EQ(tob::numberJson<json>(-2147483648.0).dump(), "-2147483648");
    EXPECT_TRUE(tob::numberJson<json>(std::nan("")).is_null());
    EXPECT_TRUE(tob::numberJson<json>(-std::numeric_limits<double>::infinity()).is_null());
}

}  // namespace
