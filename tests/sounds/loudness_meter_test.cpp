// The loudness meter the synthesizer levels the game's sounds with, against signals whose
// readings are known: the K-weighting's published coefficients at 48 kHz, sines of a known
// level, the gates, the true peak between samples and the energy above a frequency.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "loudness.h"
#include "noise.h"

namespace {

using synth::meter::Lines;
constexpr double kPi = std::numbers::pi;

// `seconds` of a sine at `hz`, `dbfs` below full scale at its crest, from `phase` radians.
std::vector<float> sine(double hz, double dbfs, double seconds, int rate, double phase = 0) {
    std::vector<float> out(std::size_t(std::lround(seconds * rate)));
    const double a = std::pow(10.0, dbfs / 20.0);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(a * std::sin(2 * kPi * hz * double(i) / rate + phase));
    return out;
}

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(LoudnessMeter, KWeightingAt48kHzHasThePublishedCoefficients) {
    const synth::meter::KWeighting k = synth::meter::kWeighting(48000);
    const double shelf[5] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                             0.73248077421585};
    const double highPass[5] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(k.shelf[std::size_t(i)], shelf[i], 1e-10) << "shelf " << i;
        EXPECT_NEAR(k.highPass[std::size_t(i)], highPass[i], 1e-10) << "high-pass " << i;
    }
}

struct Reference {
    const char* what;
    int rate;
    Lines lines;
    double lufs;
};

TEST(LoudnessMeter, IntegratedLoudnessOfKnownSignals) {
    auto stereo = [](std::vector<float> s) { return Lines{s, s}; };
    const Reference cases[] = {
        // A full-scale tone on one of two channels reads 3.01 below full scale.
        {"997 Hz at 0 dBFS on the left only, 48 kHz", 48000,
         Lines{sine(997, 0, 20, 48000), std::vector<float>(960000, 0.0f)}, -3.01},
        {"997 Hz at 0 dBFS on the left only, 44.1 kHz", 44100,
         Lines{sine(997, 0, 20, 44100), std::vector<float>(882000, 0.0f)}, -3.01},
        {"1 kHz at -23 dBFS on both", 48000, stereo(sine(1000, -23, 20, 48000)), -23.0},
        {"1 kHz at -33 dBFS on both, 44.1 kHz", 44100, stereo(sine(1000, -33, 20, 44100)), -33.0},
        // The relative gate drops the quiet stretches round the loud one.
        {"-36, -23, -36 dBFS for 10, 60, 10 s", 48000,
         stereo(joined({sine(1000, -36, 10, 48000), sine(1000, -23, 60, 48000), sine(1000, -36, 10, 48000)})), -23.0},
        // And the absolute gate the near-silent ones.
        {"-72, -36, -23, -36, -72 dBFS for 10, 10, 60, 10, 10 s", 48000,
         stereo(joined({sine(1000, -72, 10, 48000), sine(1000, -36, 10, 48000), sine(1000, -23, 60, 48000),
                        sine(1000, -36, 10, 48000), sine(1000, -72, 10, 48000)})),
         -23.0},
    };
    for (const Reference& c : cases) EXPECT_NEAR(synth::meter::integratedLufs(c.lines, c.rate), c.lufs, 0.05) << c.what;
    EXPECT_TRUE(std::isinf(synth::meter::integratedLufs(stereo(std::vector<float>(48000, 0.0f)), 48000)))
        << "silence has no loudness";
}

TEST(LoudnessMeter, LoudestFourHundredMillisecondsOfAShortSound) {
    const int rate = 44100;
    const std::vector<float> silence(size_t(rate), 0.0f);
    const std::vector<float> second = joined({silence, sine(1000, -23, 1.0, rate), silence});
    const std::vector<float> burst = sine(1000, -23, 0.2, rate);
    EXPECT_NEAR(synth::meter::loudest400msLufs({second, second}, rate), -23.0, 0.05);
    // 200 ms of it fill half the window: 3 LU less.
    EXPECT_NEAR(synth::meter::loudest400msLufs({burst, burst}, rate), -26.0, 0.1);
    // A mono line is heard on both speakers: 3 LU more than the line alone.
    EXPECT_NEAR(synth::meter::loudest400msLufs(synth::meter::asPlayed({burst}), rate), -26.0, 0.1);
    EXPECT_NEAR(synth::meter::loudest400msLufs({burst}, rate), -29.0, 0.1);
}

TEST(LoudnessMeter, TruePeakFindsTheCrestBetweenSamples) {
    const int rate = 48000;
    // A quarter of the sample rate, 45 degrees on: every sample at 0.707 while the wave reaches 1.
    const std::vector<float> between = sine(rate / 4.0, 0, 1, rate, kPi / 4);
    EXPECT_NEAR(synth::meter::samplePeakDb({between}), -3.01, 0.01);
    EXPECT_NEAR(synth::meter::truePeakDb({between}, rate), 0.0, 0.1);
    const std::vector<float> tone = sine(997, -6.02, 1, rate);
    EXPECT_NEAR(synth::meter::truePeakDb({std::vector<float>(rate, 0.0f), tone}, rate), -6.02, 0.05);
}

TEST(LoudnessMeter, EnergyAboveAFrequency) {
    const int rate = 44100;
    std::vector<float> mix = sine(1000, -6, 1, rate);
    const std::vector<float> high = sine(15000, -12, 1, rate);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += high[i];
    // Power ratio of the 15 kHz tone: 10^(-1.2) against 10^(-0.6).
    const double share = std::pow(10.0, -1.2) / (std::pow(10.0, -1.2) + std::pow(10.0, -0.6));
    EXPECT_NEAR(synth::meter::energyAbove({mix}, rate, 12000), share, 0.005);
    EXPECT_LT(synth::meter::energyAbove({sine(1000, -6, 1, rate)}, rate, 12000), 1e-4);
    // White noise is flat: the band above 12 kHz is its share of the whole band.
    EXPECT_NEAR(synth::meter::energyAbove({synth::whiteNoise(2.0, 7)}, rate, 12000), 10050.0 / 22050.0, 0.01);
}

}  // namespace
