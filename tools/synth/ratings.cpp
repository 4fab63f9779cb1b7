// The three rating jingles at the end of a round, from modest to grand.
#include "instruments.h"
#include "mixer.h"
#include "noise.h"
#include "recipes.h"

namespace synth {

AudioBuffer oneStar() {
    // A single soft bell with a quiet octave below to warm it.
    AudioBuffer out(1, 0.75);
    place(out, chime(76, 0.75), 0.0, 1.0);
    place(out, chime(64, 0.6), 0.0, 0.25);
    finish(out, -17.5, 0.003, 0.1);
    return out;
}

AudioBuffer great() {
    // C, E, G climbing, the last note left to ring.
    AudioBuffer out(2, 1.1);
    place(out, chime(72, 0.5), 0.0, 0.9, -0.3);
    place(out, chime(76, 0.5), 0.16, 0.9, 0.0);
    place(out, chime(79, 0.78), 0.32, 1.0, 0.3);
    place(out, bass(48, 0.5), 0.32, 0.25);
    finish(out, -17.0, 0.003, 0.12);
    return out;
}

AudioBuffer fiveStars() {
    // A five-note brass and bell fanfare ending on a full chord, with sparkles over it.
    AudioBuffer out(2, 1.8);
    const double notes[] = {67, 72, 76, 79, 84};
    for (int i = 0; i < 5; ++i) {
        const double at = 0.11 * i;
        const double held = i < 4 ? 0.09 : 0.9;
        place(out, brass(notes[i], held), at, 0.45, -0.5 + 0.25 * i);
        place(out, chime(notes[i] + 12, i < 4 ? 0.3 : 1.0), at, 0.35, 0.5 - 0.25 * i);
    }
    for (double note : {60.0, 64.0, 67.0}) place(out, brass(note, 0.85), 0.44, 0.25, (note - 64.0) / 8.0);
    place(out, bass(48, 0.85), 0.44, 0.35);
    Noise scatter(1105);
    for (int i = 0; i < 14; ++i) {
        const double at = 0.5 + 0.9 * scatter.unit();
        const double note = 96.0 + 10.0 * scatter.unit();
        place(out, chime(note, 0.25), at, 0.12, 2.0 * scatter.unit() - 1.0);
    }
    finish(out, -16.5, 0.003, 0.2);
    return out;
}

}  // namespace synth
