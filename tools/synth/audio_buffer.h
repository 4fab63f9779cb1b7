// A block of sound being built by the synthesizer: one or two channels of
// floating-point samples at the game's fixed sample rate.
#pragma once

#include <cstddef>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;

// Number of sample frames covering `seconds` (rounded to the nearest frame).
std::size_t framesFor(double seconds);

// A single line of samples, used for one voice before it is mixed.
using Mono = std::vector<float>;

struct AudioBuffer {
    int channels = 1;          // 1 = mono, 2 = stereo
    std::vector<float> left;   // channel 0 (the only one of a mono buffer)
    std::vector<float> right;  // channel 1, empty for mono

    AudioBuffer(int channelCount, double seconds);

    std::size_t frames() const { return left.size(); }
    double seconds() const;
    std::vector<float>& channel(int index) { return index == 0 ? left : right; }
    const std::vector<float>& channel(int index) const { return index == 0 ? left : right; }
};

}  // namespace synth
