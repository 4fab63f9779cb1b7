/*
 * Answers how loud a stretch of a clip is without scanning all its samples. Maxima are kept at two
 * levels, per block of frames and per run of blocks, with the channels interleaved as in the clip.
 * A query splits its window into whole runs, the whole blocks around them and loose frames at both
 * ends, and takes the largest value found. Samples that change after the index is built need a
 * refresh before whole blocks show them. The meter at the end keeps its last answer, so reading
 * both channels at one position costs one query.
 */
#include "platform/peak_index.h"

#include <algorithm>
#include <cstdlib>

namespace tob {

// The clip is copied, not moved, into the first argument: arguments may be evaluated in either
// order, and a move could empty it before its frames are counted.
PeakIndex::PeakIndex(std::shared_ptr<const PcmClip> clip) : PeakIndex(clip, clip ? clip->frames() : 0) {}

PeakIndex::PeakIndex(std::shared_ptr<const PcmClip> clip, std::size_t measured) : clip_(std::move(clip)) {
    if (!clip_ || clip_->channels <= 0 || clip_->sampleCount() == 0) return;
    channels_ = static_cast<std::size_t>(clip_->channels);
    // Rounded up so that a partial last block gets an entry: were a block 256 frames, 1000 frames
    // would need 4.
    const std::size_t blocks = (clip_->frames() + kBlockFrames - 1) / kBlockFrames;
    blocks_.resize(blocks * channels_);  // silent until measured
    runs_.resize((blocks + kRunBlocks - 1) / kRunBlocks * channels_);
    refresh(0, measured);
}

// Widens the frames to whole blocks and rescans those from the clip, so values can fall as well as
// rise. With 256-frame blocks, frames 300 to 700 would redo blocks 1 and 2. Blocks must come
// before runs, which are computed from them.
void PeakIndex::refresh(std::size_t first, std::size_t last) {
    if (channels_ == 0 || first >= last) return;
    const std::size_t blocks = blocks_.size() / channels_;
    const std::size_t firstBlock = first / kBlockFrames;
    const std::size_t endBlock = std::min(blocks, (last + kBlockFrames - 1) / kBlockFrames);
    if (firstBlock >= endBlock) return;
    indexBlocks(firstBlock, endBlock);
    indexRuns(firstBlock / kRunBlocks, (endBlock + kRunBlocks - 1) / kRunBlocks);
}

void PeakIndex::indexBlocks(std::size_t first, std::size_t last) {
    // Each block's maxima are taken with the same scan that answers a window's ends.
    const std::size_t frames = clip_->frames();
    for (std::size_t b = first; b < last; ++b) {
        Steps best{0, 0};
        loudestSamples(b * kBlockFrames, std::min(frames, (b + 1) * kBlockFrames), best);
        for (std::size_t ch = 0; ch < channels_; ++ch)
            blocks_[b * channels_ + ch] = static_cast<std::uint16_t>(best[ch]);
    }
}

void PeakIndex::indexRuns(std::size_t first, std::size_t last) {
    // Each run's from its blocks.
    const std::size_t blocks = blocks_.size() / channels_;
    for (std::size_t r = first; r < last; ++r) {
        Steps best{0, 0};
        loudestOf(blocks_, r * kRunBlocks, std::min(blocks, (r + 1) * kRunBlocks), best);
        for (std::size_t ch = 0; ch < channels_; ++ch) runs_[r * channels_ + ch] = static_cast<std::uint16_t>(best[ch]);
    }
}

// Bounds are in frames, hence the doubled indices for stereo. best is only ever raised, so
// successive calls can gather one maximum. Widening to int before abs matters for -32768, whose
// magnitude 32768 does not fit 16 signed bits but does fit the table's unsigned ones.
void PeakIndex::loudestSamples(std::size_t first, std::size_t last, Steps& best) const {
    const std::int16_t* s = clip_->data();
    if (channels_ == 1) {
        for (std::size_t i = first; i < last; ++i) best[0] = std::max(best[0], std::abs(int{s[i]}));
        return;
    }
    for (std::size_t i = 2 * first; i < 2 * last; i += 2) {
        best[0] = std::max(best[0], std::abs(int{s[i]}));
        best[1] = std::max(best[1], std::abs(int{s[i + 1]}));
    }
}

void PeakIndex::loudestOf(const std::vector<std::uint16_t>& table, std::size_t first, std::size_t last,
                          Steps& best) const {
    const std::uint16_t* t = table.data();
    if (channels_ == 1) {
        for (std::size_t i = first; i < last; ++i) best[0] = std::max(best[0], int{t[i]});
        return;
    }
    for (std::size_t i = 2 * first; i < 2 * last; i += 2) {
        best[0] = std::max(best[0], int{t[i]});
        best[1] = std::max(best[1], int{t[i + 1]});
    }
}

void PeakIndex::loudestBlocks(std::size_t first, std::size_t last, Steps& best) const {
    // Whole runs inside the blocks, and the blocks before and after them.
    const std::size_t firstRun = (first + kRunBlocks - 1) / kRunBlocks;
    const std::size_t endRun = last / kRunBlocks;
    // Without a whole run inside, the split below would read past the range. With runs of 16
    // blocks, blocks 17 to 20 give firstRun 2 and endRun 1, and the first piece would reach block
    // 32. Blocks 10 to 50 split into blocks 10 to 15, runs 1 and 2, and blocks 48 and 49.
    if (firstRun >= endRun) return loudestOf(blocks_, first, last, best);
    loudestOf(blocks_, first, firstRun * kRunBlocks, best);
    loudestOf(runs_, firstRun, endRun, best);
    loudestOf(blocks_, endRun * kRunBlocks, last, best);
}

std::array<double, 2> PeakIndex::peaks(rt::Duration from, rt::Duration window) const {
    if (channels_ == 0) return {0.0, 0.0};
    const PcmClip::FrameRange range = clip_->framesIn(from, window);
    Steps best{0, 0};
    // Whole blocks inside the window, and the frames before and after them.
    const std::size_t firstBlock = (range.first + kBlockFrames - 1) / kBlockFrames;
    const std::size_t endBlock = range.last / kBlockFrames;
    // A window holding no whole block is scanned directly, for the same reason as in
    // loudestBlocks.
    if (firstBlock >= endBlock) {
        loudestSamples(range.first, range.last, best);
    } else {
        loudestSamples(range.first, firstBlock * kBlockFrames, best);
        loudestBlocks(firstBlock, endBlock, best);
        loudestSamples(endBlock * kBlockFrames, range.last, best);
    }
    if (channels_ == 1) best[1] = best[0];  // mono answers the same for both sides
    return {PcmClip::peakOfSteps(best[0]), PcmClip::peakOfSteps(best[1])};
}

double PeakIndex::peak(int channel, rt::Duration from, rt::Duration window) const {
    if (channel < 0 || channel > 1) return 0.0;
    return peaks(from, window)[static_cast<std::size_t>(channel)];
}

// Capacity rather than size, to count what the tables really occupy.
std::size_t PeakIndex::bytes() const { return (blocks_.capacity() + runs_.capacity()) * sizeof(std::uint16_t); }

std::array<double, 2> PeakMeter::readAhead(const PeakIndex& peaks, rt::Duration position, rt::Duration ahead,
                                           rt::Duration end, double volume) const {
    // A negative ahead counts as zero, and the result stops at end: position 900 ms with 200 ms
    // ahead and an end of 1000 ms reads at 1000 ms.
    const rt::Duration at = std::min(end, position + std::max(rt::Duration{}, ahead));
    return {read(peaks, at, 0, volume), read(peaks, at, 1, volume)};
}

double PeakMeter::read(const PeakIndex& peaks, rt::Duration position, int channel, double volume) const {
    // The position is the only key, so a meter belongs with one index. Volume is applied outside
    // the kept value and takes effect at once.
    if (position.count() != at_) {
        at_ = position.count();
        last_ = peaks.peaks(position, kWindow);
    }
    // channel must be 0 or 1. A volume above 1 cannot push the reading over full scale: 0.6 at
    // volume 2 gives 1.
    return std::min(1.0, last_[std::size_t(channel)] * volume);
}

}  // namespace tob
