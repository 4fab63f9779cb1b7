#include "oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The weight of a harmonic at `hz` below an oscillator's top: full up to 85% of the
// top, then an S-curve down to nothing at the top itself.
double taper(double hz, double topHz) {
    const double knee = 0.85 * topHz;
    if (hz <= knee) return 1.0;
    if (hz >= topHz) return 0.0;
    const double u = (topHz - hz) / (topHz - knee);
    return u * u * (3.0 - 2.0 * u);
}

// The amplitude of each harmonic of a wave, k = 1 up: every wave's series, worked out once.
constexpr int kMostHarmonics = 1024;
struct Series {
    double saw[kMostHarmonics + 1], square[kMostHarmonics + 1], triangle[kMostHarmonics + 1];
    Series() {
        for (int k = 1; k <= kMostHarmonics; ++k) {
            // Saw: 2/pi over k, alternating in sign. Square: 4/pi over k, odd k.
            // Triangle: -8/pi^2 over k squared, odd k, as cosines.
            saw[k] = 2.0 / std::numbers::pi * (k % 2 ? 1.0 : -1.0) / k;
            square[k] = k % 2 ? 4.0 / std::numbers::pi / k : 0.0;
            triangle[k] = k % 2 ? -8.0 / (std::numbers::pi * std::numbers::pi) / (double(k) * k) : 0.0;
        }
    }
};
const Series& series() {
    static const Series s;
    return s;
}

// Sum of the harmonics k = 1, 1 + step, ... below `topHz` of a wave at `hz` and phase
// angle `angle`: amplitude[k] * sin(k angle), or cos with `cosine`. The harmonics' sines
// and cosines come from turning the first one round the circle, one multiplication a harmonic.
double harmonics(double angle, double hz, double topHz, int step, bool cosine, const double* amplitude) {
    if (!(hz > 0.0)) return 0.0;
    const int last = std::min(kMostHarmonics, static_cast<int>(std::ceil(topHz / hz)) - 1);
    const int knee = std::min(last, static_cast<int>(0.85 * topHz / hz));
    const double cs = std::cos(step * angle), ss = std::sin(step * angle);
    double c = std::cos(angle), s = std::sin(angle);
    double sum = 0.0;
    int k = 1;
    for (; k <= knee; k += step) {
        sum += amplitude[k] * (cosine ? c : s);
        const double nc = c * cs - s * ss;
        s = s * cs + c * ss;
        c = nc;
    }
    for (; k <= last; k += step) {
        sum += amplitude[k] * taper(k * hz, topHz) * (cosine ? c : s);
        const double nc = c * cs - s * ss;
        s = s * cs + c * ss;
        c = nc;
    }
    return sum;
}

}  // namespace

double noteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

float Oscillator::next(double hz) {
    const double angle = kTwoPi * phase_;
    const double f = std::fabs(hz);
    double v = 0.0;
    switch (wave_) {
        case Wave::Sine:
            v = f < topHz_ ? std::sin(angle) : 0.0;
            break;
        case Wave::Square:
            v = harmonics(angle, f, topHz_, 2, false, series().square);
            break;
        case Wave::Saw:
            v = harmonics(angle, f, topHz_, 1, false, series().saw);
            break;
        case Wave::Triangle:
            v = harmonics(angle, f, topHz_, 2, true, series().triangle);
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
