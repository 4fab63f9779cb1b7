/*
 * Steps a 64-bit xorshift state to draw uniform doubles, and fills sample buffers from it.
 */
#include "noise.h"

namespace synth {

double Noise::unit() {
    // xorshift64*: small, fast and identical on every platform.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    // The top 53 bits fit a double exactly, and scaling by 2^-53 keeps the result below 1.
    return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
}

float Noise::next() { return static_cast<float>(2.0 * unit() - 1.0); }

Mono whiteNoise(double seconds, std::uint64_t seed) {
    Noise gen(seed);
    Mono out(framesFor(seconds));
    for (float& s : out) s = gen.next();
    return out;
}

}  // namespace synth
