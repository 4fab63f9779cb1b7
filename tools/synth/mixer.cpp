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

meter::Lines playedLines(const AudioBuffer& buffer) {
    meter::Lines lines{buffer.left};
    if (buffer.channels == 2) lines.push_back(buffer.right);
    return meter::asPlayed(lines);
}

double loudnessOf(const meter::Lines& played, int sampleRate) {
    const bool shortSound = !played.empty() && played.front().size() < static_cast<std::size_t>(sampleRate);
    return shortSound ? meter::loudest400msLufs(played, sampleRate) : meter::integratedLufs(played, sampleRate);
}

double loudnessOf(const AudioBuffer& buffer) { return loudnessOf(playedLines(buffer), kSampleRate); }

namespace {

void scale(AudioBuffer& buffer, double gain) {
    for (int c = 0; c < buffer.channels; ++c)
        for (float& s : buffer.channel(c)) s = static_cast<float>(s * gain);
}

double truePeakOf(const AudioBuffer& buffer) {
    meter::Lines lines{buffer.left};
    if (buffer.channels == 2) lines.push_back(buffer.right);
    return meter::truePeakDb(lines, kSampleRate);
}

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

void limit(AudioBuffer& buffer, double ceiling) {
    const std::size_t n = buffer.frames();
    const std::size_t ahead = framesFor(0.002);
    const double recovery = std::exp(-1.0 / (0.05 * kSampleRate));
    // The gain each frame needs, recovering slowly after a crest (and none needed past the end)...
    std::vector<double> gain(n + ahead, 1.0);
    double held = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        double peak = std::fabs(buffer.left[i]);
        if (buffer.channels == 2) peak = std::max(peak, static_cast<double>(std::fabs(buffer.right[i])));
        const double needed = peak > ceiling ? ceiling / peak : 1.0;
        held = std::min(needed, 1.0 - (1.0 - held) * recovery);
        gain[i] = held;
    }
    // ...the lowest of it over the 2 ms up to each frame, then that averaged over the 2 ms
    // from the frame on: the gain glides down before a crest, and no average is above the
    // gain the crest needs, since every minimum it takes spans the crest.
    std::vector<double> lowest(n + ahead);
    for (std::size_t i = 0; i < n + ahead; ++i) {
        double m = gain[i];
        for (std::size_t k = 1; k < ahead && k <= i; ++k) m = std::min(m, gain[i - k]);
        lowest[i] = m;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < ahead; ++i) sum += lowest[i];
    for (std::size_t i = 0; i < n; ++i) {
        const double average = sum / static_cast<double>(ahead);
        for (int c = 0; c < buffer.channels; ++c) buffer.channel(c)[i] *= static_cast<float>(average);
        sum += lowest[i + ahead] - lowest[i];
    }
}

double finish(AudioBuffer& buffer, double targetLufs, double fadeInSeconds, double fadeOutSeconds) {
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
    if (peakOf(buffer) <= 0.0f) return 0.0;
    auto level = [&] { scale(buffer, dbToGain(targetLufs - loudnessOf(buffer))); };
    level();
    // Crests over the ceiling are limited a little under it (the true peak lies between
    // the samples), and the sound levelled again; a few rounds bring both in.
    double limited = 0.0;
    for (int round = 1; round <= 8; ++round) {
        const double truePeak = truePeakOf(buffer);
        if (truePeak <= kCeilingDbtp) break;
        // The sample ceiling that puts the true peak at the ceiling, less a margin that grows.
        const float before = peakOf(buffer);
        limit(buffer, before * dbToGain(kCeilingDbtp - truePeak - 0.1 * round));
        limited = std::max(limited, 20.0 * std::log10(before / peakOf(buffer)));
        level();
    }
    // Never over the ceiling, even if that costs a little loudness.
    const double over = truePeakOf(buffer) - kCeilingDbtp;
    if (over > 0.0) scale(buffer, dbToGain(-over - 0.01));
    return limited;
}

}  // namespace synth
