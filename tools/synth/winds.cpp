// The title screen's ambience: a soft breeze that swells and settles, with a
// few birds calling from either side. Played once when the title appears.
#include <cmath>
#include <numbers>

#include "filter.h"
#include "instruments.h"
#include "mixer.h"
#include "noise.h"
#include "recipes.h"

namespace synth {

namespace {

// Slow gusts between 0 and 1; each ear hears them a little shifted in time.
double gust(double t, double shift) {
    const double w = 2.0 * std::numbers::pi;
    const double v = 0.5 * std::sin(w * 0.11 * (t + shift)) + 0.3 * std::sin(w * 0.23 * (t + 1.7 * shift) + 1.0) +
                     0.2 * std::sin(w * 0.41 * t + 2.0);
    return 0.5 + 0.5 * v;
}

Mono breeze(double seconds, std::uint64_t seed, double shift) {
    Mono air = whiteNoise(seconds, seed);
    const auto cutoff = [shift](double t) { return 300.0 + 700.0 * gust(t, shift); };
    lowPass(air, cutoff);
    lowPass(air, cutoff);
    highPass(air, 90.0);
    for (std::size_t i = 0; i < air.size(); ++i) {
        const double g = gust(static_cast<double>(i) / kSampleRate, shift);
        air[i] *= static_cast<float>(0.25 + 0.75 * g * g);
    }
    return air;
}

struct Call {
    double at;      // seconds into the sound
    int chirps;     // how many notes in the call
    double baseHz;  // pitch of the first chirp
    double pan;
};

}  // namespace

AudioBuffer winds() {
    constexpr double kLength = 9.0;
    AudioBuffer out(2, kLength);
    place(out, breeze(kLength, 701, 0.0), 0.0, 1.0, -1.0);
    place(out, breeze(kLength, 702, 0.9), 0.0, 1.0, 1.0);

    static constexpr Call kCalls[] = {
        {1.6, 3, 3400.0, -0.6}, {3.9, 2, 2900.0, 0.5}, {5.6, 4, 3800.0, -0.2}, {7.1, 2, 3100.0, 0.7}};
    Noise vary(703);
    // The breeze is the bed; the birds sit clearly but gently on top of it.
    for (const Call& call : kCalls) {
        double at = call.at;
        for (int i = 0; i < call.chirps; ++i) {
            const double from = call.baseHz * (0.95 + 0.1 * vary.unit());
            const double len = 0.06 + 0.06 * vary.unit();
            place(out, chirp(from, from * (1.15 + 0.25 * vary.unit()), len, 25.0 + 15.0 * vary.unit()), at, 0.05,
                  call.pan);
            at += len + 0.04 + 0.05 * vary.unit();
        }
    }
    finish(out, -24.0, 0.8, 1.5);
    return out;
}

}  // namespace synth
