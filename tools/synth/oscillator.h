// Periodic waveforms. An Oscillator keeps its phase so the pitch can be bent
// sample by sample without discontinuities (chirps, drops, sweeps).
#pragma once

#include "audio_buffer.h"

namespace synth {

enum class Wave { Sine, Triangle, Square, Saw };

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midiNote);

class Oscillator {
public:
    explicit Oscillator(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}

    // Value at the current phase, then advance by one sample at `hz`.
    float next(double hz);

private:
    Wave wave_;
    double phase_;  // 0..1
};

// `seconds` of a steady tone (no envelope).
Mono tone(Wave wave, double hz, double seconds);

// A tone whose pitch glides exponentially from `fromHz` to `toHz`.
Mono glide(Wave wave, double fromHz, double toHz, double seconds);

}  // namespace synth
