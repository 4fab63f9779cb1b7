#pragma once
// How the game writes a number as text, everywhere: on the screen's texts, in the saved
// store's file, in log lines and in the driver's JSON lines. One rule, so a number reads
// the same in each place and reads back as the same number.
#include <cmath>
#include <string>

namespace tob {

// Whole numbers below 1e21 in plain digits ("280", "-50"); others in the shortest form
// that reads back as the same double ("0.1", "1e+21"); "NaN", "Infinity", "-Infinity".
std::string numberText(double v);
// The shortest form of a finite, non-zero v as above, made without to_chars (for standard
// libraries that lack it); numberText uses it only there.
std::string shortestNumberText(double v);

// The same number as a JSON value (Json is an nlohmann JSON type): the same digits, and
// null where JSON has no number.
template <class Json>
Json numberJson(double v) {
    if (!std::isfinite(v)) return nullptr;
    return Json::parse(numberText(v));
}

}  // namespace tob
