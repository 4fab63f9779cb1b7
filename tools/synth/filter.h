// One-pole low- and high-pass filters. The cutoff may change every sample,
// which is how the whooshes, peels and wind swells are shaped.
#pragma once

#include <functional>

#include "audio_buffer.h"

namespace synth {

class OnePoleLowPass {
public:
    float process(float in, double cutoffHz);

private:
    double y_ = 0.0;
};

class OnePoleHighPass {
public:
    float process(float in, double cutoffHz);

private:
    OnePoleLowPass low_;
};

// A resonant two-pole low-pass (a state-variable filter) whose cutoff may move every
// sample without clicks; q = 0.7071 is the flattest.
class TwoPoleLowPass {
public:
    float process(float in, double cutoffHz, double q);

private:
    double s1_ = 0.0, s2_ = 0.0;
};

// Cutoff as a function of time in seconds.
using CutoffCurve = std::function<double(double)>;

void lowPass(Mono& voice, double cutoffHz);
void lowPass(Mono& voice, const CutoffCurve& cutoff);
void highPass(Mono& voice, double cutoffHz);
void highPass(Mono& voice, const CutoffCurve& cutoff);
// A steep low-pass (four poles, 24 dB an octave, flat below the cutoff): for noise
// whose top must really go.
void lowPassSteep(Mono& voice, const CutoffCurve& cutoff);
// High-pass followed by low-pass: keeps roughly the band between the two.
void bandPass(Mono& voice, double lowHz, double highHz);

}  // namespace synth
