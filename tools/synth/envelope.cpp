/*
 * Scales a voice in place, sample by sample, by a gain found from the sample's index: shape() asks
 * Adsr::at(), while decayExp() and fadeEnd() work out their own.
 */
#include "envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

double Adsr::at(double t, double held) const {
    auto heldLevel = [this](double u) {
        if (u < 0.0) return 0.0;
        // The strict comparisons skip a zero attack or decay, so neither is divided by.
        if (u < attack) return u / attack;
        if (u < attack + decay) return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < held) return heldLevel(t);
    // Release starts from the level actually reached: with attack 0.02 and held 0.01 it falls from
    // 0.5, without a jump.
    const double startLevel = heldLevel(held);
    if (release <= 0.0 || t >= held + release) return 0.0;
    const double r = (t - held) / release;
    return startLevel * (1.0 - r) * (1.0 - r);  // eased release, no corner at the end
}

void shape(Mono& voice, const Adsr& env, double held) {
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] *= static_cast<float>(env.at(static_cast<double>(i) / kSampleRate, held));
}

void decayExp(Mono& voice, double tau, double attack) {
    for (std::size_t i = 0; i < voice.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
        voice[i] *= static_cast<float>(rise * std::exp(-t / tau));
    }
}

void fadeEnd(Mono& voice, double seconds) {
    const std::size_t n = std::min(voice.size(), framesFor(seconds));
    // Counts back from the last sample, whose gain is 0.
    for (std::size_t i = 0; i < n; ++i)
        voice[voice.size() - 1 - i] *= static_cast<float>(
            0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
}

}  // namespace synth
