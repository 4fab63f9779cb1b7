/*
 * Filters mono voices in place with recursive filters whose cutoff is looked up anew for each
 * sample. The filter classes carry state between process calls, so samples must go through in time
 * order. The buffer functions begin with zeroed filters, and a fixed cutoff is handed on as a
 * constant curve.
 */
#include "filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {
double coefficient(double cutoffHz) {
    // The floor keeps the coefficient above zero, so the filter can't freeze. At 44100 Hz a 1000
    // Hz cutoff closes about 0.133 of the gap to the input per sample.
    const double hz = std::clamp(cutoffHz, 1.0, 0.45 * kSampleRate);
    return 1.0 - std::exp(-2.0 * std::numbers::pi * hz / kSampleRate);
}
}  // namespace

float OnePoleLowPass::process(float in, double cutoffHz) {
    y_ += coefficient(cutoffHz) * (static_cast<double>(in) - y_);
    return static_cast<float>(y_);
}

float OnePoleHighPass::process(float in, double cutoffHz) { return in - low_.process(in, cutoffHz); }

float TwoPoleLowPass::process(float in, double cutoffHz, double q) {
    const double hz = std::clamp(cutoffHz, 1.0, 0.45 * kSampleRate);
    // The clamp holds the tangent's argument below pi/2, where it would blow up. q must not be
    // zero.
    const double g = std::tan(std::numbers::pi * hz / kSampleRate), k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const double v3 = static_cast<double>(in) - s2_;
    const double v1 = a1 * s1_ + a2 * v3;
    const double v2 = s2_ + a2 * s1_ + a3 * v3;
    // Both states move on only after v1 and v2 have been worked out from the old ones.
    s1_ = 2.0 * v1 - s1_;
    s2_ = 2.0 * v2 - s2_;
    return static_cast<float>(v2);
}

void lowPassSteep(Mono& voice, const CutoffCurve& cutoff) {
    // Two two-pole sections with the Q of a fourth-order Butterworth.
    TwoPoleLowPass a, b;
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double hz = cutoff(static_cast<double>(i) / kSampleRate);
        voice[i] = b.process(a.process(voice[i], hz, 0.5412), hz, 1.3066);
    }
}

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
