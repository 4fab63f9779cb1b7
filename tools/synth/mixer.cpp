#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "filter.h"

namespace synth {

void layer(Mono& dst, const Mono& voice, double atSeconds, double gain) {
    const std::size_t start = framesFor(atSeconds);
    for (std::size_t i = 0; i < voice.size() && start + i < dst.size(); ++i)
        dst[start + i] += static_cast<float>(gain * voice[i]);
}

void place(AudioBuffer& out, const Mono& voice, double atSeconds, double gain, double pan, bool wrapAround) {
    const std::size_t n = out.frames();
    if (n == 0) return;
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    const double gains[2] = {out.channels == 2 ? gain * std::cos(angle) : gain, gain * std::sin(angle)};
    const std::size_t start = framesFor(atSeconds);
    for (int c = 0; c < out.channels; ++c) {
        auto& dst = out.channel(c);
        for (std::size_t i = 0; i < voice.size(); ++i) {
            std::size_t at = start + i;
            if (at >= n) {
                if (!wrapAround) break;
                at %= n;
            }
            dst[at] += static_cast<float>(gains[c] * voice[i]);
        }
    }
}

float peakOf(const AudioBuffer& buffer) {
    float peak = 0.0f;
    for (int c = 0; c < buffer.channels; ++c)
        for (float s : buffer.channel(c)) peak = std::max(peak, std::fabs(s));
    return peak;
}

void finish(AudioBuffer& buffer, double targetPeak, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t n = buffer.frames();
    const std::size_t fadeIn = std::min(n, std::max<std::size_t>(1, framesFor(fadeInSeconds)));
    const std::size_t fadeOut = std::min(n, std::max<std::size_t>(1, framesFor(fadeOutSeconds)));
    for (int c = 0; c < buffer.channels; ++c) {
        auto& ch = buffer.channel(c);
        highPass(ch, 12.0);
        // Raised-cosine fades: the very first and last samples are exactly zero.
        for (std::size_t i = 0; i < fadeIn; ++i)
            ch[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fadeIn));
        for (std::size_t i = 0; i < fadeOut; ++i)
            ch[n - 1 - i] *=
                static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fadeOut));
    }
    const float peak = peakOf(buffer);
    if (peak <= 0.0f) return;
    const float scale = static_cast<float>(targetPeak) / peak;
    for (int c = 0; c < buffer.channels; ++c)
        for (float& s : buffer.channel(c)) s *= scale;
}

}  // namespace synth
