// Amplitude shapes laid over a voice: the classic attack/decay/sustain/release
// envelope and a plain exponential decay for struck and plucked sounds.
#pragma once

#include "audio_buffer.h"

namespace synth {

struct Adsr {
    double attack = 0.005;  // seconds to full level
    double decay = 0.05;    // seconds from full level down to sustain
    double sustain = 0.7;   // level held while the note is down
    double release = 0.1;   // seconds to silence after the note is let go

    // Level at time `t` after the note starts, for a note held `held` seconds.
    double at(double t, double held) const;
    // Full length of a note held `held` seconds, release included.
    double length(double held) const { return held + release; }
};

// Multiplies `voice` in place by the envelope of a note held `held` seconds.
void shape(Mono& voice, const Adsr& env, double held);

// Multiplies `voice` in place by exp(-t / tau), after a linear attack of `attack` seconds.
void decayExp(Mono& voice, double tau, double attack = 0.002);

// Lets the last `seconds` of `voice` die away to silence on a half cosine, so a note
// cut before it has rung out ends without a click.
void fadeEnd(Mono& voice, double seconds);

}  // namespace synth
