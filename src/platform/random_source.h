#pragma once
#include <cstdint>
#include <random>

namespace tob {

// Uniform reals in [0, 1). Seeded in tests and by the driver's --seed.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}
    double next() { return double(engine_() >> 11) * 0x1.0p-53; }  // 53 random bits, never 1

private:
    std::mt19937_64 engine_;
};

}  // namespace tob
