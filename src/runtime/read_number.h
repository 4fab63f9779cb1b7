#pragma once
// How the game reads a number from text, everywhere: frame keys and script arguments of the
// content library, the saved store's file, the scripted driver's commands, the command line.
// One strict rule, so text that is not wholly a number is refused, never half read:
// "3x", "", " 3", "3 ", "+3", "0x10", "inf" and "nan" are not numbers.
#include <cstdint>
#include <optional>
#include <string_view>

namespace rt {

// A finite decimal number: an optional '-', digits with an optional '.' and fraction
// ("12", "-0.5", ".5", "2."), and an optional exponent ("1e3", "2.5E-2"). A number too
// large for a double is refused.
std::optional<double> readNumber(std::string_view text);

// A whole number of an int: an optional '-' and digits, within int's range.
std::optional<int> readInteger(std::string_view text);

// A whole number of zero or more: digits only, within 64 bits.
std::optional<std::uint64_t> readWholeNumber(std::string_view text);

}  // namespace rt
