// Short interface cues: buttons, answers, the restart shutter, the countdown,
// stickers and the title screen's play button.
#include <cmath>
#include <numbers>

#include "envelope.h"
#include "filter.h"
#include "instruments.h"
#include "mixer.h"
#include "noise.h"
#include "oscillator.h"
#include "recipes.h"

namespace synth {

AudioBuffer buttonClick() {
    // A soft "pop": a sine dropping quickly in pitch, with a faint tap on top.
    AudioBuffer out(1, 0.08);
    Mono pop = glide(Wave::Sine, 1100.0, 420.0, 0.08);
    decayExp(pop, 0.02, 0.001);
    Mono tap = whiteNoise(0.012, 101);
    bandPass(tap, 1500.0, 5000.0);
    decayExp(tap, 0.002, 0.0005);
    place(out, pop, 0.0, 1.0);
    place(out, tap, 0.0, 0.3);
    finish(out, -19.0, 0.001, 0.012);
    return out;
}

AudioBuffer wrongAnswer() {
    // Two low, muffled buzzes stepping down: B-flat to F.
    AudioBuffer out(1, 0.5);
    const Adsr env{0.012, 0.08, 0.6, 0.06};
    auto buzz = [&](double note, double held) {
        const double hz = noteHz(note);
        Mono v(framesFor(env.length(held)));
        Oscillator square(Wave::Square, 0.0, 8000.0), body(Wave::Sine);
        for (float& s : v) s = 0.35f * square.next(hz) + body.next(hz);
        lowPass(v, 700.0);
        lowPass(v, 1100.0);
        shape(v, env, held);
        return v;
    };
    place(out, buzz(58, 0.17), 0.0, 1.0);
    place(out, buzz(53, 0.24), 0.2, 1.0);
    finish(out, -17.5, 0.003, 0.03);
    return out;
}

AudioBuffer rightAnswer() {
    // A bright C-major arpeggio of bells spreading from left to right.
    AudioBuffer out(2, 0.7);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) place(out, chime(notes[i], 0.48), 0.07 * i, 1.0, -0.4 + 0.27 * i);
    finish(out, -17.0, 0.002, 0.08);
    return out;
}

AudioBuffer cameraShutter() {
    // Click as the blades open, a faint whirr, then the clack as they close.
    AudioBuffer out(1, 0.26);
    auto blade = [](std::uint64_t seed, double lowHz, double highHz, double tau, double thumpHz) {
        Mono burst = whiteNoise(0.06, seed);
        highPass(burst, lowHz);
        lowPassSteep(burst, [highHz](double) { return highHz; });
        decayExp(burst, tau, 0.0005);
        Mono thump = glide(Wave::Sine, thumpHz, thumpHz * 0.4, 0.05);
        decayExp(thump, 0.01, 0.001);
        fadeEnd(thump, 0.005);
        layer(burst, thump, 0.0, 0.5);
        return burst;
    };
    Mono whirr = whiteNoise(0.09, 303);
    highPass(whirr, 2000.0);
    lowPassSteep(whirr, [](double) { return 4000.0; });
    shape(whirr, Adsr{0.02, 0.02, 1.0, 0.03}, 0.06);
    place(out, blade(301, 1500.0, 9000.0, 0.006, 300.0), 0.0, 1.0);
    place(out, whirr, 0.02, 0.12);
    place(out, blade(302, 800.0, 6000.0, 0.01, 200.0), 0.12, 0.9);
    finish(out, -18.5, 0.0005, 0.03);
    return out;
}

AudioBuffer timerTick() {
    // A wood-block tick: two quickly damped partials and a tiny strike.
    AudioBuffer out(1, 0.1);
    Mono low = tone(Wave::Sine, 1250.0, 0.1);
    decayExp(low, 0.02, 0.0005);
    Mono high = tone(Wave::Sine, 2650.0, 0.1);
    decayExp(high, 0.008, 0.0005);
    Mono strike = whiteNoise(0.01, 401);
    highPass(strike, 2000.0);
    decayExp(strike, 0.001, 0.0002);
    place(out, low, 0.0, 1.0);
    place(out, high, 0.0, 0.45);
    place(out, strike, 0.0, 0.25);
    finish(out, -19.5, 0.0005, 0.012);
    return out;
}

AudioBuffer stickerPeel() {
    // Crackling noise whose band rises as the sticker comes away.
    AudioBuffer out(1, 0.3);
    Mono rip = whiteNoise(0.3, 501);
    highPass(rip, [](double t) { return 600.0 * std::pow(8.0, t / 0.3); });
    lowPassSteep(rip, [](double t) { return 4000.0 * std::pow(3.0, t / 0.3); });
    // Crackle: the level jumps at random every few milliseconds, slightly smoothed.
    Noise grains(502);
    OnePoleLowPass smooth;
    double level = 1.0;
    std::size_t nextJump = 0;
    for (std::size_t i = 0; i < rip.size(); ++i) {
        if (i >= nextJump) {
            level = 0.25 + 0.75 * grains.unit();
            nextJump = i + framesFor(0.002 + 0.006 * grains.unit());
        }
        rip[i] *= smooth.process(static_cast<float>(level), 600.0);
    }
    shape(rip, Adsr{0.015, 0.05, 0.8, 0.07}, 0.22);
    place(out, rip, 0.0, 1.0);
    finish(out, -19.0, 0.002, 0.02);
    return out;
}

AudioBuffer titlePlay() {
    // A whoosh rising across the field, landing on a "ta-da" of bells.
    AudioBuffer out(2, 0.75);
    for (int side = 0; side < 2; ++side) {
        Mono air = whiteNoise(0.36, 601 + side);
        lowPass(air, [](double t) { return 300.0 * std::pow(20.0, t / 0.36); });
        highPass(air, 150.0);
        for (std::size_t i = 0; i < air.size(); ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(air.size());
            air[i] *= static_cast<float>(std::sin(std::numbers::pi * u) * (0.4 + 0.6 * u));
        }
        place(out, air, 0.0, 1.2, side == 0 ? -0.7 : 0.7);
    }
    place(out, chime(79, 0.2), 0.28, 0.6, -0.2);
    for (double note : {84.0, 88.0, 91.0}) place(out, chime(note, 0.35), 0.38, 0.5, (note - 88.0) / 8.0);
    finish(out, -17.0, 0.003, 0.06);
    return out;
}

}  // namespace synth
