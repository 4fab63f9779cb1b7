// The synthesizer's voices, measured before they are mixed: oscillators that make no
// aliases, a brass note whose pitch is its strongest harmonic, bells and drums that end
// without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "audio_buffer.h"
#include "instruments.h"
#include "loudness.h"
#include "oscillator.h"

namespace {

using synth::Mono;

double db(double powerRatio) { return 10.0 * std::log10(powerRatio); }

// The power near `hz` (the bins within 10 Hz of it).
double powerAt(const std::vector<double>& spectrum, std::size_t size, double hz) {
    const double binHz = double(synth::kSampleRate) / double(size);
    double p = 0;
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        if (std::fabs(double(k) * binHz - hz) <= 10.0) p += spectrum[k];
    return p;
}

struct Alias {
    double strongest = 0, worstAlias = 0;
};

// The strongest harmonic of `hz` and the strongest bin well away from every harmonic.
Alias aliasesOf(const Mono& line, double hz) {
    const std::vector<double> power = synth::meter::powerSpectrum(line);
    const std::size_t size = (power.size() - 1) * 2;
    const double binHz = double(synth::kSampleRate) / double(size);
    Alias a;
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double f = double(k) * binHz;
        const double nearest = std::round(f / hz) * hz;
        if (std::fabs(f - nearest) < 40.0 && nearest > 0)
            a.strongest = std::max(a.strongest, power[k]);
        else
            a.worstAlias = std::max(a.worstAlias, power[k]);
    }
    return a;
}

struct WaveCase {
    synth::Wave wave;
    const char* name;
};

TEST(Oscillators, HighNotesMakeNoAliases) {
    const WaveCase waves[] = {{synth::Wave::Saw, "saw"},
                              {synth::Wave::Square, "square"},
                              {synth::Wave::Triangle, "triangle"},
                              {synth::Wave::Sine, "sine"}};
    // C6 (the fanfare's top note), C7 and a pitch between semitones that puts no alias on a harmonic.
    for (double hz : {synth::noteHz(84), synth::noteHz(96), 1733.3}) {
        for (const WaveCase& w : waves) {
            const Alias a = aliasesOf(synth::tone(w.wave, hz, 1.0), hz);
            EXPECT_LE(db(a.worstAlias / a.strongest), -60.0) << w.name << " at " << hz << " Hz";
        }
    }
}

TEST(Oscillators, WavesKeepTheirShapeAndLevel) {
    // Band-limited, the waves still swing between -1 and 1 (the square and the saw ring a
    // little at their edges), with the fundamental in phase with a sine.
    const double hz = 220.0;
    for (synth::Wave w : {synth::Wave::Saw, synth::Wave::Square, synth::Wave::Triangle}) {
        const Mono v = synth::tone(w, hz, 0.1);
        const float peak = std::max(*std::max_element(v.begin(), v.end()), -*std::min_element(v.begin(), v.end()));
        EXPECT_GT(peak, 0.95f);
        EXPECT_LT(peak, 1.25f);
        double inPhase = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            inPhase += v[i] * std::sin(2 * std::numbers::pi * hz * double(i) / 44100.0);
        if (w == synth::Wave::Triangle)
            EXPECT_NEAR(v[0], -1.0f, 0.02f) << "the triangle starts at its trough";
        else
            EXPECT_GT(inPhase, 0.0);
    }
}

TEST(Brass, ThePitchIsTheStrongestHarmonic) {
    for (double note : {67.0, 76.0, 84.0}) {
        const Mono v = synth::brass(note, 0.5);
        const std::vector<double> power = synth::meter::powerSpectrum(v);
        const std::size_t size = (power.size() - 1) * 2;
        const double hz = synth::noteHz(note);
        const double fundamental = powerAt(power, size, hz);
        for (int k = 2; k <= 4; ++k)
            EXPECT_GT(db(fundamental / powerAt(power, size, k * hz)), 3.0) << "note " << note << ", harmonic " << k;
    }
}

TEST(Brass, TheFanfaresTopNotesMakeNoAliases) {
    // The brass voice as a whole, its saw and sine behind the opening filter, on the
    // fanfare's highest notes and an octave over the top one.
    for (double note : {79.0, 84.0, 96.0}) {
        const double hz = synth::noteHz(note);
        const Alias a = aliasesOf(synth::brass(note, 0.5), hz);
        EXPECT_LE(db(a.worstAlias / a.strongest), -60.0) << "note " << note;
    }
}

struct Struck {
    std::string what;
    Mono voice;
};

TEST(StruckVoices, AVoiceCutBeforeItHasRungOutStillEndsInSilence) {
    // Bells and drums are cut while they still ring at a few percent of their strike: the
    // last half millisecond is a small share of what rang just before the end.
    std::vector<Struck> voices;
    for (double note : {64.0, 72.0, 79.0, 108.0})
        for (double seconds : {0.2, 0.48, 0.78})
            voices.push_back({"bell " + std::to_string(note) + " held " + std::to_string(seconds) + " s",
                              synth::chime(note, seconds)});
    voices.push_back({"kick", synth::kick()});
    voices.push_back({"snare", synth::snare(9000)});
    voices.push_back({"hat", synth::hat(8000)});
    for (const Struck& s : voices) {
        const Mono& v = s.voice;
        const std::size_t n = v.size(), ms = std::size_t(synth::kSampleRate / 1000);
        ASSERT_GT(n, 20 * ms) << s.what;
        float before = 0, last = 0;
        for (std::size_t i = n - 20 * ms; i < n - 10 * ms; ++i) before = std::max(before, std::fabs(v[i]));
        for (std::size_t i = n - ms / 2; i < n; ++i) last = std::max(last, std::fabs(v[i]));
        ASSERT_GT(before, 0.0f) << s.what;
        EXPECT_LT(last, 0.05f * before) << s.what;
        EXPECT_EQ(v.back(), 0.0f) << s.what;
    }
}

}  // namespace
