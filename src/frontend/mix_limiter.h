#pragma once
// The last step of the game's sound before the speakers. SDL_mixer adds the playing
// channels into 16-bit samples and cuts off whatever goes past full scale, so the
// channels go into that sum at a quarter of their level (MixerSoundSystem::kChannelGain):
// 12 dB of room for sounds that overlap, six peels struck at once among them. Here the
// sum gets its level back, and where
// overlapping sounds would then pass the ceiling the gain comes down smoothly just
// before the crest and recovers after it, instead of the wave being cut flat.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/duration.h"

namespace tob {

class MixLimiter {
public:
    // What the channels' quartering is made up with.
    static constexpr double kMakeUp = 4.0;
    // No sample goes above this share of full scale (-1 dBFS).
    static constexpr double kCeiling = 0.891;
    // How far ahead of a crest the gain starts to come down: the delay the limiter adds.
    static constexpr rt::Duration kLookAhead = std::chrono::milliseconds(2);
    // How long the gain takes to come most of the way back after a crest.
    static constexpr rt::Duration kRecovery = std::chrono::milliseconds(80);

    MixLimiter(int channels, int sampleRate);

    // Interleaved samples in place: `frames` frames of `channels` samples. The output is the
    // input made up and limited, kLookAhead late (silence at the very start).
    void process(std::int16_t* samples, std::size_t frames);

    // The gain applied to the last frame put out (1 when nothing was limited).
    double lastGain() const { return lastGain_; }
    int channels() const { return channels_; }
    // Frames the output lags behind the input.
    std::size_t delayFrames() const { return ahead_ - 1; }

private:
    int channels_;
    std::size_t ahead_;           // frames looked ahead, the length of the windows below
    double recovery_;             // how much of the gain's shortfall remains after one frame
    double held_ = 1.0;           // the gain needed now, recovering after a crest
    std::vector<float> delayed_;  // the last ahead_ frames, made up, interleaved
    std::vector<double> needed_;  // the held gain of the last ahead_ frames
    std::vector<double> lowest_;  // the lowest of needed_ at each of the last ahead_ frames
    std::size_t at_ = 0;          // the ring position of the newest frame
    std::size_t unlimited_ = 0;   // frames in a row that needed no limiting
    double lastGain_ = 1.0;
};

}  // namespace tob
