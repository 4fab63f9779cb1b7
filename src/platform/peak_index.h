#pragma once
// A clip's loudness, looked up instead of scanned. The level meter asks for the peaks of a
// 50 ms window of the music at every display frame; scanning the window's thousands of
// samples each time made the title screen the slowest thing the game does. The index
// keeps the loudest sample of each block of frames, and of each run of blocks, per
// channel: a window is answered from the runs and blocks it covers and the exact samples
// at its two ends, so it gives exactly what PcmClip::peak gives.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/wav_file.h"
#include "runtime/duration.h"

namespace tob {

class PeakIndex {
public:
    static constexpr std::size_t kBlockFrames = 32;
    static constexpr std::size_t kRunBlocks = 16;

    explicit PeakIndex(std::shared_ptr<const PcmClip> clip);
    // Of a clip whose frames from `measured` on are still silent (a sound decoded as it
    // plays): only the first ones are looked at, until refresh tells of more.
    PeakIndex(std::shared_ptr<const PcmClip> clip, std::size_t measured);
    // The clip's frames [first, last) changed (a sound decoded as it plays filled them
    // in): their blocks and runs are measured again.
    void refresh(std::size_t first, std::size_t last);
    // The left and right peaks of the window, the same as clip().peak(0 and 1, from, window).
    std::array<double, 2> peaks(rt::Duration from, rt::Duration window) const;
    // One channel's (0 left, 1 right; 0 for any other).
    double peak(int channel, rt::Duration from, rt::Duration window) const;
    const PcmClip& clip() const { return *clip_; }
    // The room the index takes beside the clip.
    std::size_t bytes() const;

private:
    using Steps = std::array<int, 2>;  // the loudest sample per channel, in 16-bit steps (0 to 32768)
    // Measures blocks [first, last) and runs [first, last).
    void indexBlocks(std::size_t first, std::size_t last);
    void indexRuns(std::size_t first, std::size_t last);
    void loudestSamples(std::size_t first, std::size_t last, Steps& best) const;
    void loudestOf(const std::vector<std::uint16_t>& table, std::size_t first, std::size_t last, Steps& best) const;
    void loudestBlocks(std::size_t first, std::size_t last, Steps& best) const;

    std::shared_ptr<const PcmClip> clip_;
    std::size_t channels_ = 0;
    // The loudest absolute sample of each block, and of each run of kRunBlocks blocks, in
    // 16-bit steps, the channels side by side as in the clip.
    std::vector<std::uint16_t> blocks_;
    std::vector<std::uint16_t> runs_;
};

// What a playing sound's level meter reads, on the desktop's device and on the virtual
// clock alike: the peaks of the kWindow window at the sound's position, times its
// volume, at most 1.
class PeakMeter {
public:
    static constexpr rt::Duration kWindow = std::chrono::milliseconds(50);
    double read(const PeakIndex& peaks, rt::Duration position, int channel, double volume) const;
    // Both channels' peaks `ahead` of the position (never past the sound's end).
    std::array<double, 2> readAhead(const PeakIndex& peaks, rt::Duration position, rt::Duration ahead,
                                    rt::Duration end, double volume) const;

private:
    // Left and right are asked one after the other, often at the same position: both are
    // found at once, and kept with the position they were found at (none yet).
    mutable double at_ = std::nan("");
    mutable std::array<double, 2> last_{};
};

}  // namespace tob
