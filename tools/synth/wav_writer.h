// Writes a finished buffer as a 16-bit PCM WAV file, the format the game loads.
#pragma once

#include <string>

#include "audio_buffer.h"

namespace synth {

// Throws std::runtime_error if the file cannot be written.
void writeWav(const std::string& path, const AudioBuffer& buffer);

}  // namespace synth
