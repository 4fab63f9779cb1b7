#include "platform/peak_index.h"

#include <algorithm>
#include <cstdlib>

namespace tob {

PeakIndex::PeakIndex(std::shared_ptr<const PcmClip> clip) : clip_(std::move(clip)) {
    if (!clip_ || clip_->channels <= 0) return;
    const auto channels = static_cast<std::size_t>(clip_->channels);
    const std::size_t frames = clip_->frames();
    const std::size_t count = (frames + kBlockFrames - 1) / kBlockFrames;
    blocks_.assign(channels, std::vector<std::uint16_t>(count, 0));
    for (std::size_t ch = 0; ch < channels; ++ch)
        for (std::size_t b = 0; b < count; ++b)
            blocks_[ch][b] = static_cast<std::uint16_t>(
                loudestSample(ch, b * kBlockFrames, std::min(frames, (b + 1) * kBlockFrames)));
}

int PeakIndex::loudestSample(std::size_t ch, std::size_t first, std::size_t last) const {
    const auto stride = static_cast<std::size_t>(clip_->channels);
    const std::int16_t* s = clip_->data();
    int best = 0;
    for (std::size_t i = first; i < last; ++i) best = std::max(best, std::abs(int{s[i * stride + ch]}));
    return best;
}

int PeakIndex::loudestBlock(std::size_t ch, std::size_t first, std::size_t last) const {
    const std::uint16_t* b = blocks_[ch].data();
    int best = 0;
    for (std::size_t i = first; i < last; ++i) best = std::max(best, int{b[i]});
    return best;
}

double PeakIndex::peak(int channel, double fromMs, double windowMs) const {
    if (!clip_ || blocks_.empty() || channel < 0 || channel > 1) return 0.0;
    const PcmClip::FrameRange range = clip_->framesIn(fromMs, windowMs);
    if (range.first == range.last) return 0.0;
    const std::size_t ch = std::min(static_cast<std::size_t>(channel), blocks_.size() - 1);
    // Whole blocks inside the window, and the frames before and after them.
    const std::size_t firstWhole = (range.first + kBlockFrames - 1) / kBlockFrames;
    const std::size_t endWhole = range.last / kBlockFrames;
    if (firstWhole >= endWhole) return PcmClip::peakOfSteps(loudestSample(ch, range.first, range.last));
    const int best =
        std::max({loudestSample(ch, range.first, firstWhole * kBlockFrames), loudestBlock(ch, firstWhole, endWhole),
                  loudestSample(ch, endWhole * kBlockFrames, range.last)});
    return PcmClip::peakOfSteps(best);
}

std::size_t PeakIndex::bytes() const {
    std::size_t n = 0;
    for (const auto& b : blocks_) n += b.capacity() * sizeof(std::uint16_t);
    return n;
}

}  // namespace tob
