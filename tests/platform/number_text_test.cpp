// The one way numbers become text: screens, saved store, log and driver lines agree.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// The form made without to_chars (for the browser build's library) is to_chars' own, on
// edge cases and on a spread of doubles of every size.
TEST(NumberText, TheFormWithoutToCharsIsTheSame) {
    std::vector<double> values = {
        0.1,  0.0001, 0.001, 1e-5,         123.456, 1.0 / 3, 0.1 + 0.2, 5e-324, 2.5e-300, 1.7976931348623157e308,
        1e21, 1.5e21, 1e100, 12345.678e10, 9.5,     100.25};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        double v;
        const std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0) values.push_back(v);
        values.push_back(double(random() % 2000000) / double(1 + random() % 1000));
    }
    for (double v : values) {
        if (v == std::floor(v) && std::abs(v) < 1e21) continue;  // plain digits: not this form
        for (double signed_v : {v, -v}) ASSERT_EQ(tob::shortestNumberText(signed_v), tob::numberText(signed_v));
    }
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
