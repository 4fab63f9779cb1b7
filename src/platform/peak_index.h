#pragma once
// A clip's loudness, looked up instead of scanned. The level meter asks for the peak of a
// 50 ms window of the music twice a display frame; scanning the window's thousands of
// samples each time made the title screen the slowest thing the game does. The index
// keeps the loudest sample of each block of frames per channel: a window is answered
// from the whole blocks it covers and the exact samples at its two ends, so it gives
// exactly what PcmClip::peak gives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wav_file.h"

namespace tob {

class PeakIndex {
public:
    static constexpr std::size_t kBlockFrames = 32;

    explicit PeakIndex(std::shared_ptr<const PcmClip> clip);
    // The same as clip().peak(channel, fromMs, windowMs).
    double peak(int channel, double fromMs, double windowMs) const;
    const PcmClip& clip() const { return *clip_; }
    // The room the index takes beside the clip.
    std::size_t bytes() const;

private:
    int loudestSample(std::size_t ch, std::size_t first, std::size_t last) const;
    int loudestBlock(std::size_t ch, std::size_t first, std::size_t last) const;

    std::shared_ptr<const PcmClip> clip_;
    // The loudest absolute sample of each block, in 16-bit steps (0 to 32768), one list per
    // channel of the clip.
    std::vector<std::vector<std::uint16_t>> blocks_;
};

}  // namespace tob
