// Putting voices together: layering, stereo placement and the final touches
// every sound gets before it is written (DC removal, edge fades, loudness).
#pragma once

#include "audio_buffer.h"
#include "loudness.h"

namespace synth {

// Adds `voice` scaled by `gain` into `dst` starting at `atSeconds`; what falls past the end is dropped.
void layer(Mono& dst, const Mono& voice, double atSeconds, double gain = 1.0);

// Adds `voice` into `out` at `atSeconds` with `gain`, panned from -1 (left) to +1 (right)
// with equal loudness across the field. Mono buffers ignore the pan.
// With `wrapAround`, the part running past the end continues at the start (seamless loops).
void place(AudioBuffer& out, const Mono& voice, double atSeconds, double gain, double pan = 0.0,
           bool wrapAround = false);

// Highest absolute sample over every channel.
float peakOf(const AudioBuffer& buffer);

// No sound's true peak goes above this (dBTP): the Ogg Vorbis copies of the web version,
// whose peaks come out a little higher, then stay under -3 dBTP.
inline constexpr double kCeilingDbtp = -3.5;

// The sound's lines as the game plays them: a mono sound on both speakers.
meter::Lines playedLines(const AudioBuffer& buffer);

// How loud the sound is as played, in LUFS: integrated over a sound of a second or
// more, the loudest 400 ms of a shorter one (a cue is heard as its loudest moment).
double loudnessOf(const AudioBuffer& buffer);
double loudnessOf(const meter::Lines& played, int sampleRate);

// Holds every sample at or under `ceiling` (of full scale) with a gain that comes down
// smoothly just before a crest and recovers over 50 ms after it, both sides together.
void limit(AudioBuffer& buffer, double ceiling);

// Removes any DC offset, fades the first and last samples to silence and brings the
// sound to `targetLufs` as played (loudnessOf), with its true peak at or under
// kCeilingDbtp: crests that would go over are limited. Returns the most the limiter
// took off, in dB (0 when it had nothing to do).
double finish(AudioBuffer& buffer, double targetLufs, double fadeInSeconds, double fadeOutSeconds);

}  // namespace synth
