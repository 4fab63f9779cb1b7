// How loud a sound is to the ear, as broadcast and game audio measure it: loudness
// in LUFS from K-weighted, gated mean squares (integrated over a long sound, or the
// loudest 400 ms of a short one), the true peak between the samples (four times
// oversampled), and how much of a sound's energy lies above a frequency. The
// synthesizer levels every sound with it and the tests measure the built files with it.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace synth::meter {

// One or two lines of samples on the -1..1 scale, all the same length.
using Lines = std::vector<std::vector<float>>;

// A mono sound as the game plays it: the same line on both speakers.
Lines asPlayed(const Lines& lines);

// The K-weighting at `sampleRate`: a high shelf (the head's effect) followed by a high-pass
// (the ear's low end), each a biquad {b0, b1, b2, a1, a2} with a0 = 1.
struct KWeighting {
    std::array<double, 5> shelf, highPass;
};
KWeighting kWeighting(int sampleRate);

// Integrated loudness in LUFS: 400 ms blocks every 100 ms, gated at -70 LUFS and then at
// 10 LU below the mean of what passed. -infinity when nothing passes (silence, or a sound
// shorter than one block).
double integratedLufs(const Lines& lines, int sampleRate);

// The loudest 400 ms anywhere in the sound (silence assumed round it), in LUFS: the level
// of a short cue.
double loudest400msLufs(const Lines& lines, int sampleRate);

// The highest level between the samples, in dBTP: four times oversampled, over every line.
double truePeakDb(const Lines& lines, int sampleRate);

// The highest absolute sample, in dBFS.
double samplePeakDb(const Lines& lines);

// The share (0..1) of the sound's energy above `hz`, over every line.
double energyAbove(const Lines& lines, int sampleRate, double hz);

// The power of each frequency of one line through a Hann window, padded with silence to
// a power of two: bin k (0 to size / 2) is k * sampleRate / size hertz.
std::vector<double> powerSpectrum(const std::vector<float>& line);

}  // namespace synth::meter
