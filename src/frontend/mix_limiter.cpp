#include "frontend/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tob {

MixLimiter::MixLimiter(int channels, int sampleRate)
    : channels_(std::max(1, channels)),
      ahead_(std::max<std::size_t>(2, std::size_t(std::lround(kLookAhead.count() * std::max(1, sampleRate) / 1000.0)))),
      recovery_(std::exp(-1000.0 / (kRecovery.count() * std::max(1, sampleRate)))),
      delayed_(ahead_ * std::size_t(channels_), 0.0f),
      needed_(ahead_, 1.0),
      lowest_(ahead_, 1.0) {}

void MixLimiter::process(std::int16_t* samples, std::size_t frames) {
    constexpr double kTop = std::numeric_limits<std::int16_t>::max();
    const double ceiling = kCeiling * kTop;
    const auto ch = std::size_t(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        std::int16_t* frame = samples + f * ch;
        at_ = (at_ + 1) % ahead_;
        // The new frame, made up, goes into the delay; the gain it needs is worked out now.
        double peak = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            const float v = float(kMakeUp * frame[c]);
            delayed_[at_ * ch + c] = v;
            peak = std::max(peak, double(std::fabs(v)));
        }
        const double needed = peak > ceiling ? ceiling / peak : 1.0;
        held_ = std::min(needed, 1.0 - (1.0 - held_) * recovery_);
        if (held_ > 1.0 - 1e-6) held_ = 1.0;  // all but back: back
        needed_[at_] = held_;
        // Nothing needed over the last two windows: every gain in them is 1.
        unlimited_ = held_ == 1.0 ? unlimited_ + 1 : 0;
        double gain = 1.0;
        if (unlimited_ >= 2 * ahead_) {
            lowest_[at_] = 1.0;
        } else {
            // The lowest gain over the window up to the new frame, and that averaged over the
            // window: the gain for the frame leaving the delay. Every minimum it averages spans
            // that frame, so no average is above the gain the frame needs.
            lowest_[at_] = *std::min_element(needed_.begin(), needed_.end());
            double sum = 0;
            for (double m : lowest_) sum += m;
            gain = sum / double(ahead_);
        }
        const std::size_t oldest = (at_ + 1) % ahead_;
        for (std::size_t c = 0; c < ch; ++c) {
            const double v = std::clamp(double(delayed_[oldest * ch + c]) * gain, -kTop, kTop);
            frame[c] = std::int16_t(std::lround(v));
        }
        lastGain_ = gain;
    }
}

}  // namespace tob
