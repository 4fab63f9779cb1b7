// Reproducible white noise. Every sound seeds its own generator so the
// synthesizer writes the same bytes on every build.
#pragma once

#include <cstdint>

#include "audio_buffer.h"

namespace synth {

class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    // Uniform value in [-1, 1).
    float next();
    // Uniform value in [0, 1).
    double unit();

private:
    std::uint64_t state_;
};

// `seconds` of white noise from a generator seeded with `seed`.
Mono whiteNoise(double seconds, std::uint64_t seed);

}  // namespace synth
