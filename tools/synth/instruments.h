// The small set of voices the game's sounds are built from. Pitches are MIDI
// note numbers (60 = middle C); lengths are in seconds.
#pragma once

#include <cstdint>

#include "audio_buffer.h"

namespace synth {

// Struck glass/metal bell: a few harmonics, each dying away at its own rate.
Mono chime(double note, double seconds);
// Warm melody voice: triangle with a soft octave and a gentle late vibrato.
Mono lead(double note, double held);
// Slow, soft chord voice: two detuned saws behind a low-pass.
Mono pad(double note, double held);
// Round bass: sine with a little triangle edge.
Mono bass(double note, double held);
// Brassy fanfare voice: saw through a low-pass that opens on the attack.
Mono brass(double note, double held);

// Drum kit: a pitch-dropping sine kick, a noise hi-hat and a soft snare.
Mono kick();
Mono hat(std::uint64_t seed, double length = 0.05);
Mono snare(std::uint64_t seed);

// A bird's chirp: a quick warbling whistle gliding from `fromHz` to `toHz`.
Mono chirp(double fromHz, double toHz, double seconds, double warbleHz);

}  // namespace synth
