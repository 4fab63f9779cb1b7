#include "oscillator.h"

#include <cmath>
#include <numbers>

namespace synth {

double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

float Oscillator::next(double hz) {
    const double p = phase_;
    double v = 0.0;
    switch (wave_) {
        case Wave::Sine:
            v = std::sin(2.0 * std::numbers::pi * p);
            break;
        case Wave::Triangle:
            v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            break;
        case Wave::Square:
            v = p < 0.5 ? 1.0 : -1.0;
            break;
        case Wave::Saw:
            v = 2.0 * p - 1.0;
            break;
    }
    phase_ += hz / kSampleRate;
    phase_ -= std::floor(phase_);
    return static_cast<float>(v);
}

Mono tone(Wave wave, double hz, double seconds) { return glide(wave, hz, hz, seconds); }

Mono glide(Wave wave, double fromHz, double toHz, double seconds) {
    Mono out(framesFor(seconds));
    Oscillator osc(wave);
    const double n = out.size() > 1 ? static_cast<double>(out.size() - 1) : 1.0;
    const double ratio = toHz / fromHz;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = osc.next(fromHz * std::pow(ratio, static_cast<double>(i) / n));
    return out;
}

}  // namespace synth
