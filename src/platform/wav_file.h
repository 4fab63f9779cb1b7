// Reading the game's sound files: 16-bit PCM WAV, mono or stereo.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/duration.h"

namespace tob {

class MappedFile;

// A decoded sound, ready to hand to the mixer or to inspect. Kept as the file's own
// 16-bit samples: half the room of floats. A large WAV file may instead be read as it
// plays (mapWav): its samples stay in the file, and only what is touched is in memory.
struct PcmClip {
    int sampleRate = 0;
    int channels = 0;                   // 1 or 2
    std::vector<std::int16_t> samples;  // interleaved, when decoded into memory
    // Else the interleaved samples inside the mapped file.
    std::shared_ptr<const MappedFile> file{};
    const std::int16_t* fileSamples = nullptr;
    std::size_t fileSampleCount = 0;

    const std::int16_t* data() const { return file ? fileSamples : samples.data(); }
    std::size_t sampleCount() const { return file ? fileSampleCount : samples.size(); }
    // Sample i on the -1..1 scale.
    float sample(std::size_t i) const { return static_cast<float>(data()[i]) / 32768.0f; }

    std::size_t frames() const { return channels > 0 ? sampleCount() / static_cast<std::size_t>(channels) : 0; }
    double durationMs() const;
    // The frames whose time falls in the window [from, from + window), clipped to the
    // clip: frames first to last - 1 (none when first == last).
    struct FrameRange {
        std::size_t first = 0, last = 0;
    };
    FrameRange framesIn(rt::Duration from, rt::Duration window) const;
    // A peak on the 0..1 scale from the largest absolute sample in 16-bit steps (0 to 32768).
    static double peakOfSteps(int steps) { return static_cast<double>(static_cast<float>(steps) / 32768.0f); }
    // Highest absolute sample of one channel (0 = left, 1 = right; mono clips answer the same for both)
    // in the window [from, from + window), 0 outside the clip.
    double peak(int channel, rt::Duration from, rt::Duration window) const;
    // A clip read from its file: the frames [from, to) leave memory until they are
    // touched again, or are read ahead for soon. Nothing for a clip held in memory.
    void releaseFrames(std::size_t from, std::size_t to) const;
    void prefetchFrames(std::size_t from, std::size_t to) const;
};

// A sound file that is missing, damaged or in a format the game does not play.
struct WavError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loads and decodes `path`; throws WavError naming the file and the reason.
PcmClip loadWav(const std::string& path);
// Decodes WAV bytes already in memory; `nameForMessages` is used in error messages.
PcmClip parseWav(const std::vector<unsigned char>& bytes, const std::string& nameForMessages);
// Like loadWav, with the same checks, but the samples stay in the file and are read as
// they are touched; where that cannot be (no mapping of files here, samples not in the
// machine's own byte order), the same as loadWav.
PcmClip mapWav(const std::string& path);

}  // namespace tob
