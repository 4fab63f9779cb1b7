#pragma once
// The two kinds of numbers the game keeps: 64-bit reals whose empty value is
// not-a-number, and 32-bit ints where every store drops the fraction and wraps.
#include <cmath>
#include <cstdint>
#include <limits>

namespace tob {

inline std::int32_t toInt32(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    std::uint32_t u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

class Int32 {
public:
    Int32() = default;
    Int32(double v) : v_(toInt32(v)) {}  // NOLINT: stores convert as the game expects
    Int32& operator=(double v) {
        v_ = toInt32(v);
        return *this;
    }
    operator double() const { return v_; }  // NOLINT
    std::int32_t value() const { return v_; }
    Int32& operator+=(double d) { return *this = double(v_) + d; }
    Int32& operator-=(double d) { return *this = double(v_) - d; }

private:
    std::int32_t v_ = 0;
};

inline constexpr double kEmptyNumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace tob
