// Putting voices together: layering, stereo placement and the final touches
// every sound gets before it is written (DC removal, edge fades, level).
#pragma once

#include "audio_buffer.h"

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

// Removes any DC offset, fades the first and last samples to silence and scales the
// result so its highest sample is `targetPeak` of full scale.
void finish(AudioBuffer& buffer, double targetPeak, double fadeInSeconds, double fadeOutSeconds);

}  // namespace synth
