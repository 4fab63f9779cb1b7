#include "filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {
double coefficient(double cutoffHz) {
    const double hz = std::clamp(cutoffHz, 1.0, 0.45 * kSampleRate);
    return 1.0 - std::exp(-2.0 * std::numbers::pi * hz / kSampleRate);
}
}  // namespace

float OnePoleLowPass::process(float in, double cutoffHz) {
    y_ += coefficient(cutoffHz) * (static_cast<double>(in) - y_);
    return static_cast<float>(y_);
}

float OnePoleHighPass::process(float in, double cutoffHz) { return in - low_.process(in, cutoffHz); }

void lowPass(Mono& voice, double cutoffHz) {
    lowPass(voice, [cutoffHz](double) { return cutoffHz; });
}

void lowPass(Mono& voice, const CutoffCurve& cutoff) {
    OnePoleLowPass f;
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = f.process(voice[i], cutoff(static_cast<double>(i) / kSampleRate));
}

void highPass(Mono& voice, double cutoffHz) {
    highPass(voice, [cutoffHz](double) { return cutoffHz; });
}

void highPass(Mono& voice, const CutoffCurve& cutoff) {
    OnePoleHighPass f;
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = f.process(voice[i], cutoff(static_cast<double>(i) / kSampleRate));
}

void bandPass(Mono& voice, double lowHz, double highHz) {
    highPass(voice, lowHz);
    lowPass(voice, highHz);
}

}  // namespace synth
