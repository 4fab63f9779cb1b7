// Periodic waveforms. An Oscillator keeps its phase so the pitch can be bent
// sample by sample without discontinuities (chirps, drops, sweeps).
//
// Every wave is band-limited: it is summed from its harmonics, only those below
// the oscillator's top frequency (at most a little under half the sample rate),
// so no harmonic folds back below it as an alias. The top harmonics fade out
// over the last stretch below the limit, so a note that bends never switches one
// on or off at a step.
#pragma once

#include "audio_buffer.h"

namespace synth {

enum class Wave { Sine, Triangle, Square, Saw };

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midiNote);

// The highest harmonic frequency any oscillator makes.
inline constexpr double kTopHz = 19000.0;

class Oscillator {
public:
    // `topHz`: the highest harmonic made (a voice that is filtered hard anyway need not
    // carry harmonics nobody hears); never above kTopHz.
    explicit Oscillator(Wave wave, double startPhase = 0.0, double topHz = kTopHz)
        : wave_(wave), phase_(startPhase), topHz_(topHz < kTopHz ? topHz : kTopHz) {}

    // Value at the current phase, then advance by one sample at `hz`. The waves, each
    // with its fundamental in phase with a sine started at the same phase:
    // Sine, Square (+1 on the first half of the cycle), Saw (rising from 0 through the
    // cycle's middle, where it falls back), Triangle (-1 at the start, +1 at the middle).
    float next(double hz);

private:
    Wave wave_;
    double phase_;  // 0..1
    double topHz_;
};

// `seconds` of a steady tone (no envelope).
Mono tone(Wave wave, double hz, double seconds);

// A tone whose pitch glides exponentially from `fromHz` to `toHz`.
Mono glide(Wave wave, double fromHz, double toHz, double seconds);

}  // namespace synth
