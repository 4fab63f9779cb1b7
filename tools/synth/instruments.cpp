/*
 * Renders each voice into a new mono buffer and returns it unplaced and unlevelled, for the caller
 * to mix. The held voices share one path: size the buffer from the envelope, fill it from
 * oscillators, low-pass it, then shape it. The struck and noise voices decay instead and end in a
 * short fade, so a cut tail doesn't click.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "envelope.h"
#include "filter.h"
#include "mixer.h"
#include "noise.h"
#include "oscillator.h"

namespace synth {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
double secondsAt(std::size_t i) { return static_cast<double>(i) / kSampleRate; }
}  // namespace

Mono chime(double note, double seconds) {
    struct Partial {
        double ratio, level, decayShare;
    };
    // The higher the partial, the quieter it is and the smaller its share of the length: with
    // seconds = 0.5 the fundamental gets a decay of 0.14 s and the top one 0.015 s.
    static constexpr Partial kPartials[] = {{1.0, 1.0, 0.28}, {2.0, 0.35, 0.14}, {3.0, 0.12, 0.08}, {5.4, 0.05, 0.03}};
    const double hz = noteHz(note);
    Mono out(framesFor(seconds), 0.0f);
    for (const Partial& p : kPartials) {
        Mono part = tone(Wave::Sine, hz * p.ratio, seconds);
        decayExp(part, seconds * p.decayShare, 0.002);
        layer(out, part, 0.0, p.level);
    }
    // Cut before it has quite rung out: the last 8 ms die away instead of stopping.
    fadeEnd(out, 0.008);
    return out;
}

Mono lead(double note, double held) {
    const Adsr env{0.012, 0.12, 0.6, 0.18};
    const double hz = noteHz(note);
    // The same envelope and held time must size the buffer here and shape it below, or the release
    // would not match the end of the buffer.
    Mono out(framesFor(env.length(held)));
    Oscillator body(Wave::Triangle, 0.0, 12000.0), octave(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The sine is measured from 0.2 s, so it starts at zero and the pitch doesn't jump when
        // the vibrato sets in. It swings 0.4 percent, about 7 cents, either way.
        const double vibrato = t > 0.2 ? 1.0 + 0.004 * std::sin(kTwoPi * 5.0 * (t - 0.2)) : 1.0;
        out[i] = body.next(hz * vibrato) + 0.3f * octave.next(2.0 * hz * vibrato);
    }
    lowPass(out, 3500.0);
    shape(out, env, held);
    return out;
}

Mono pad(double note, double held) {
    const Adsr env{0.25, 0.3, 0.8, 0.5};
    const double hz = noteHz(note);
    Mono out(framesFor(env.length(held)));
    // Behind two low-passes nothing above 8 kHz is heard: no harmonics are made there.
    Oscillator a(Wave::Saw, 0.0, 8000.0), b(Wave::Saw, 0.37, 8000.0);
    // 0.08 of a semitone each way. Multiplying one saw and dividing the other keeps the pair
    // centred on the note: 440 Hz becomes about 442.0 and 438.0, which beat some four times a
    // second.
    const double detune = std::pow(2.0, 0.08 / 12.0);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (a.next(hz * detune) + b.next(hz / detune));
    lowPass(out, 900.0);
    lowPass(out, 1400.0);
    shape(out, env, held);
    return out;
}

Mono bass(double note, double held) {
    const Adsr env{0.008, 0.15, 0.7, 0.08};
    const double hz = noteHz(note);
    Mono out(framesFor(env.length(held)));
    Oscillator body(Wave::Sine), edge(Wave::Triangle, 0.0, 5000.0);
    for (float& s : out) s = body.next(hz) + 0.35f * edge.next(hz);
    lowPass(out, 600.0);
    shape(out, env, held);
    return out;
}

Mono brass(double note, double held) {
    const Adsr env{0.02, 0.1, 0.75, 0.15};
    const double hz = noteHz(note);
    Mono out(framesFor(env.length(held)));
    // The sine sits in phase with the saw's fundamental, so it adds to it: the note's
    // pitch stays its strongest harmonic.
    Oscillator saw(Wave::Saw), body(Wave::Sine);
    for (float& s : out) s = 0.6f * saw.next(hz) + 0.4f * body.next(hz);
    // The filter opens quickly on the attack and settles, like a horn's blare.
    lowPass(out, [](double t) { return 1200.0 + 2800.0 * std::exp(-t / 0.08); });
    shape(out, env, held);
    return out;
}

Mono kick() {
    Mono out = glide(Wave::Sine, 140.0, 48.0, 0.3);
    decayExp(out, 0.09, 0.001);
    fadeEnd(out, 0.01);  // still a few percent of its thump when it is cut
    return out;
}

Mono hat(std::uint64_t seed, double length) {
    Mono out = whiteNoise(length, seed);
    highPass(out, 7000.0);
    highPass(out, 5000.0);
    decayExp(out, length / 4.0, 0.0005);
    // The fade may take at most a quarter of the sound: 5 ms at the default length, but 2.5 ms for
    // a 10 ms hat.
    fadeEnd(out, std::min(0.005, length / 4.0));
    return out;
}

Mono snare(std::uint64_t seed) {
    Mono rattle = whiteNoise(0.18, seed);
    bandPass(rattle, 1500.0, 6000.0);
    decayExp(rattle, 0.04, 0.001);
    Mono body = tone(Wave::Sine, 190.0, 0.18);
    decayExp(body, 0.03, 0.001);
    // The 190 Hz body joins after the band-pass, whose 1500 Hz lower edge would have removed most
    // of it.
    layer(rattle, body, 0.0, 0.8);
    fadeEnd(rattle, 0.008);
    return rattle;
}

Mono chirp(double fromHz, double toHz, double seconds, double warbleHz) {
    Mono out(framesFor(seconds));
    Oscillator osc(Wave::Sine);
    const double n = static_cast<double>(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = static_cast<double>(i) / n;
        // The glide is even in pitch, not in hertz: from 2000 to 4000 Hz it passes 2828 halfway.
        // Both ends must be above zero, since their ratio is raised to a power.
        const double hz =
            fromHz * std::pow(toHz / fromHz, u) * (1.0 + 0.06 * std::sin(kTwoPi * warbleHz * secondsAt(i)));
        // The squared sine rises from zero and returns close to it, so the chirp needs no separate
        // fade.
        const double window = std::sin(std::numbers::pi * u);
        out[i] = static_cast<float>(window * window) * osc.next(hz);
    }
    return out;
}

}  // namespace synth
