/*
 * Turns lengths in seconds into whole sample frames at kSampleRate and back, and builds silent
 * buffers sized that way.
 */
#include "audio_buffer.h"

#include <cmath>
#include <stdexcept>

namespace synth {

std::size_t framesFor(double seconds) {
    // Written as a negation so that NaN also gives 0 frames.
    if (!(seconds > 0.0)) return 0;
    return static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

AudioBuffer::AudioBuffer(int channelCount, double lengthSeconds) : channels(channelCount) {
    if (channelCount != 1 && channelCount != 2) throw std::invalid_argument("AudioBuffer: channels must be 1 or 2");
    left.assign(framesFor(lengthSeconds), 0.0f);
    if (channels == 2) right.assign(left.size(), 0.0f);
}

double AudioBuffer::seconds() const { return static_cast<double>(frames()) / kSampleRate; }

}  // namespace synth
