/*
 * Measures loudness, peaks and spectra of sample lines without changing them. Both loudness meters
 * go through weightedEnergySums, which filters every line and keeps running energy totals, so the
 * energy of a window is one subtraction. The true-peak meter interpolates between samples with a
 * table of taps, and the spectral functions pad their input for the in-place transform. Silence
 * gives minus infinity from the level meters rather than an error.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace synth::meter {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNoLevel = -std::numeric_limits<double>::infinity();

// Gives the common length and throws if the lines differ, which lets callers index every line up
// to that one count.
std::size_t framesOf(const Lines& lines) {
    if (lines.empty()) return 0;
    for (const auto& line : lines)
        if (line.size() != lines.front().size()) throw std::invalid_argument("meter: lines of different lengths");
    return lines.front().size();
}

// The line run through a biquad {b0, b1, b2, a1, a2}, in doubles.
std::vector<double> filtered(const std::vector<double>& in, const std::array<double, 5>& c) {
    std::vector<double> out(in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double x = in[i];
        const double y = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
        // The older value of each pair has to be moved first, or x2 and y2 would receive the new
        // sample. The commas run left to right.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        out[i] = y;
    }
    return out;
}

// Running sums of the K-weighted squares of every line together (each line weighs 1, as
// the left and right speakers do): sums[i] covers frames [0, i).
std::vector<double> weightedEnergySums(const Lines& lines, int sampleRate) {
    const std::size_t n = framesOf(lines);
    const KWeighting k = kWeighting(sampleRate);
    std::vector<double> energy(n, 0.0);
    for (const auto& line : lines) {
        const std::vector<double> weighted = filtered(filtered({line.begin(), line.end()}, k.shelf), k.highPass);
        for (std::size_t i = 0; i < n; ++i) energy[i] += weighted[i] * weighted[i];
    }
    // One entry more than there are frames, so a window from 0 and one ending at n need no special
    // case.
    std::vector<double> sums(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + energy[i];
    return sums;
}

// Takes a mean square, not an amplitude: 0.01 gives -20.691. Zero is caught before the logarithm.
double lufsOf(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kNoLevel; }

std::size_t framesFor(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::lround(seconds * sampleRate));
}

// The interpolation filter of the true-peak meter: for each of the three in-between
// phases, the taps applied to the samples round it (a Kaiser-windowed sinc).
constexpr int kOversample = 4;
constexpr int kHalfTaps = 16;

// Sums the power series of the Bessel function, getting each term from the last by multiplying by
// (x / 2k) squared, and stops once a term no longer matters to the sum.
double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-17 * sum) break;
    }
    return sum;
}

using Phase = std::array<double, 2 * kHalfTaps>;
std::array<Phase, kOversample> interpolationPhases() {
    constexpr double kBeta = 8.0;
    std::array<Phase, kOversample> phases{};
    // Phase 0 stays all zero because truePeakDb reads the samples themselves. The other fractions
    // are 0.25, 0.5 and 0.75, so t is never zero and the sinc never divides zero by zero.
    for (int p = 1; p < kOversample; ++p) {
        const double frac = static_cast<double>(p) / kOversample;
        for (int j = -kHalfTaps + 1; j <= kHalfTaps; ++j) {
            const double t = j - frac;  // distance from sample m + j to the point m + frac
            const double sinc = std::sin(kPi * t) / (kPi * t);
            const double u = t / (kHalfTaps + 0.5);
            const double window = std::fabs(u) < 1.0 ? besselI0(kBeta * std::sqrt(1.0 - u * u)) / besselI0(kBeta) : 0.0;
            phases[std::size_t(p)][std::size_t(j + kHalfTaps - 1)] = sinc * window;
        }
    }
    return phases;
}

// Forward transform in place, unscaled. The size must be a power of two, which both callers ensure
// by padding.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // j counts with its bits reversed, and i < j makes each pair swap just once: with 8
        // entries, 1 trades with 4 and 3 with 6.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins neighbouring transforms of half the length into ones of length len, doubling until one
    // spans the array. This relies on the reordering above.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

Lines asPlayed(const Lines& lines) {
    // Doubling the line doubles the summed energy, so a mono sound reads 3.01 dB louder than its
    // single line would.
    if (lines.size() == 1) return {lines[0], lines[0]};
    return lines;
}

KWeighting kWeighting(int sampleRate) {
    // The analogue filters behind the weighting, brought to this sample rate.
    const double fs = sampleRate;
    KWeighting k{};
    {
        constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double K = std::tan(kPi * f0 / fs);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + K / q + K * K;
        // Dividing by a0 gives the leading 1 that filtered() takes for granted. The shelf's gain
        // is 1 at zero frequency and vh, about 1.585, at half the sample rate.
        k.shelf = {(vh + vb * K / q + K * K) / a0, 2.0 * (K * K - vh) / a0, (vh - vb * K / q + K * K) / a0,
                   2.0 * (K * K - 1.0) / a0, (1.0 - K / q + K * K) / a0};
    }
    {
        constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double K = std::tan(kPi * f0 / fs);
        const double a0 = 1.0 + K / q + K * K;
        // The first three coefficients sum to zero, so a constant offset adds no lasting energy.
        k.highPass = {1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / q + K * K) / a0};
    }
    return k;
}

double integratedLufs(const Lines& lines, int sampleRate) {
    const std::size_t n = framesOf(lines);
    const std::size_t block = framesFor(0.4, sampleRate), hop = framesFor(0.1, sampleRate);
    if (n < block) return kNoLevel;
    const std::vector<double> sums = weightedEnergySums(lines, sampleRate);
    std::vector<double> blocks;
    // Blocks overlap by three quarters. Frames at the end that don't fill a whole block are left
    // out.
    for (std::size_t start = 0; start + block <= n; start += hop)
        blocks.push_back((sums[start + block] - sums[start]) / static_cast<double>(block));
    // Averages the energies of the blocks above the gate, not their decibel values.
    auto meanAbove = [&blocks](double gateLufs) {
        double total = 0;
        std::size_t count = 0;
        for (double z : blocks)
            if (lufsOf(z) > gateLufs) total += z, ++count;
        return count ? total / static_cast<double>(count) : 0.0;
    };
    const double absolute = meanAbove(-70.0);
    if (absolute <= 0) return kNoLevel;
    // The second gate hangs on the first mean. With equally many blocks at 0.1 and 0.001, the mean
    // 0.0505 is about -13.66 LUFS, so the gate is -23.66; the quiet blocks at -30.69 drop out and
    // the result is -10.69. The loudest block is never below the mean, so something always passes.
    return lufsOf(meanAbove(std::max(-70.0, lufsOf(absolute) - 10.0)));
}

double loudest400msLufs(const Lines& lines, int sampleRate) {
    const std::size_t n = framesOf(lines);
    if (n == 0) return kNoLevel;
    const std::size_t block = framesFor(0.4, sampleRate);
    const std::vector<double> sums = weightedEnergySums(lines, sampleRate);
    double loudest = 0;
    // Every window [end - block, end) that holds part of the sound.
    for (std::size_t end = 1; end < n + block; ++end) {
        const std::size_t hi = std::min(end, n), lo = end > block ? end - block : 0;
        if (lo >= n) break;
        loudest = std::max(loudest, sums[hi] - sums[lo]);
    }
    // Divides by the full block even when the sound is shorter: a steady 0.1 s sound has a quarter
    // of the energy and reads about 6 dB lower than one lasting 0.4 s.
    return lufsOf(loudest / static_cast<double>(block));
}

double truePeakDb(const Lines& lines, int /*sampleRate*/) {
    // Built on the first call and kept for later ones.
    static const std::array<Phase, kOversample> phases = interpolationPhases();
    double peak = 0;
    for (const auto& line : lines) {
        const auto n = static_cast<std::ptrdiff_t>(line.size());
        for (std::ptrdiff_t m = 0; m < n; ++m) {
            peak = std::max(peak, std::fabs(static_cast<double>(line[std::size_t(m)])));
            for (int p = 1; p < kOversample; ++p) {
                const Phase& taps = phases[std::size_t(p)];
                double v = 0;
                for (int j = -kHalfTaps + 1; j <= kHalfTaps; ++j) {
                    // Signed, because the taps reach up to 15 frames before m and 16 after it.
                    // Places outside the line count as silence.
                    const std::ptrdiff_t at = m + j;
                    if (at >= 0 && at < n) v += taps[std::size_t(j + kHalfTaps - 1)] * line[std::size_t(at)];
                }
                peak = std::max(peak, std::fabs(v));
            }
        }
    }
    return peak > 0 ? 20.0 * std::log10(peak) : kNoLevel;
}

double samplePeakDb(const Lines& lines) {
    double peak = 0;
    for (const auto& line : lines)
        for (float s : line) peak = std::max(peak, std::fabs(static_cast<double>(s)));
    return peak > 0 ? 20.0 * std::log10(peak) : kNoLevel;
}

std::vector<double> powerSpectrum(const std::vector<float>& line) {
    std::size_t size = 1;
    while (size < line.size()) size <<= 1;
    std::vector<std::complex<double>> spectrum(size);
    const double n = static_cast<double>(line.size());
    // The window spans the real samples, not the padding, and the half-sample shift makes it
    // symmetrical.
    for (std::size_t i = 0; i < line.size(); ++i)
        spectrum[i] = line[i] * (0.5 - 0.5 * std::cos(2.0 * kPi * (static_cast<double>(i) + 0.5) / n));
    fft(spectrum);
    std::vector<double> power(size / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(spectrum[k]);
    return power;
}

double energyAbove(const Lines& lines, int sampleRate, double hz) {
    const std::size_t n = framesOf(lines);
    if (n == 0) return 0;
    std::size_t size = 1;
    while (size < n) size <<= 1;
    double above = 0, total = 0;
    for (const auto& line : lines) {
        std::vector<std::complex<double>> spectrum(size);
        for (std::size_t i = 0; i < n; ++i) spectrum[i] = line[i];
        fft(spectrum);
        // Starts at bin 1 to leave out any constant offset, and stops at the middle because real
        // input mirrors beyond it. For 1000 frames at 44100 Hz the size is 1024 and bins lie 43.07
        // Hz apart, so with hz = 1000 bin 24 is the first to count as above.
        for (std::size_t k = 1; k <= size / 2; ++k) {
            const double e = std::norm(spectrum[k]);
            total += e;
            if (static_cast<double>(k) * sampleRate / static_cast<double>(size) > hz) above += e;
        }
    }
    return total > 0 ? above / total : 0;
}

}  // namespace synth::meter
