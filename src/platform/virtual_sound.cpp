/*
 * Plays sounds without a device: play() writes a record, takes a length from the asset's clip or
 * from the silent default, and hands back a channel whose position is worked out from the loop's
 * clock. A channel ends by the timer arm() sets, or earlier by stop() or stopAll(); whichever
 * comes first clears the playing flag, and the later ones then do nothing. The system itself holds
 * the channels that play and drops ended ones at a later play() or at stopAll(). loadSoundFolder()
 * builds the kind of clip map the system is constructed with.
 */
#include "virtual_sound.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "platform/sound_file.h"

namespace tob {

class VirtualSoundSystem::Channel : public SoundChannel {
public:
    Channel(rt::EventLoop& loop, Recorder& rec, std::string asset, std::shared_ptr<const PeakIndex> peaks, double from,
            double duration)
        : loop_(loop),
          rec_(rec),
          asset_(std::move(asset)),
          peaks_(std::move(peaks)),
          from_(from),
          start_(loop.now()),
          duration_(duration) {}

    // Called once the channel is built. A start at or past the end leaves 0 ms, so such a channel
    // still ends by the timer.
    void arm() {
        const double left = std::max(0.0, duration_ - from_);
        // The end of a channel nobody holds any more is heard of by nobody.
        loop_.setTimeout(rt::Duration(left), owner_.guard([this] {
            // A channel stopped early may still have this timer pending; it must not report a
            // completion then.
            if (!playing_) return;
            // The ended state is set before the callback, which then sees playing() false and
            // position() at the full duration.
            stoppedAt_ = duration_;
            playing_ = false;
            if (onComplete) {
                auto fn = onComplete;
                fn();  // may let go of this channel: nothing here is touched after it
            }
        }));
    }
    rt::Duration position() const override {
        // Started 200 ms into a 500 ms sound, a channel stands at 300 after 100 ms of loop time.
        // The cap keeps it at 500 should the clock pass the end before the timer has run.
        return rt::Duration(playing_ ? std::min(duration_, from_ + loop_.now() - start_) : stoppedAt_);
    }
    void stop() override {
        if (!playing_) return;
        rec_.add({"sound-stop", asset_, {}, 0});
        halt();
    }
    void halt() {  // stopped with all the others: one sound-stop-all tells it
        if (!playing_) return;
        // Read before playing_ is cleared: after that, position() would only give back stoppedAt_
        // itself.
        stoppedAt_ = position().count();
        playing_ = false;
    }
    double peakOf(int ch) const {
        return playing_ && peaks_ ? meter_.read(*peaks_, position(), ch, volume_) : 0;
    }
    double leftPeak() const override { return peakOf(0); }
    double rightPeak() const override { return peakOf(1); }
    std::array<double, 2> peaksAhead(rt::Duration ahead) const override {
        if (!playing_ || !peaks_) return {0.0, 0.0};
        return meter_.readAhead(*peaks_, position(), ahead, rt::Duration(duration_), volume_);
    }
    rt::Duration remaining() const override {
        return playing_ ? std::max(rt::Duration{}, rt::Duration(duration_) - position()) : rt::Duration{};
    }
    double volume() const override { return volume_; }
    void setVolume(double v) override { volume_ = std::clamp(v, 0.0, 1.0); }
    bool playing() const override { return playing_; }

private:
    rt::EventLoop& loop_;
    Recorder& rec_;
    std::string asset_;
    std::shared_ptr<const PeakIndex> peaks_;
    PeakMeter meter_;
    double from_, start_, duration_;
    double stoppedAt_ = 0;
    double volume_ = 1;
    bool playing_ = true;
    rt::OwnerToken owner_;
};

VirtualSoundSystem::VirtualSoundSystem(rt::EventLoop& loop, Recorder& rec,
                                       std::map<std::string, std::shared_ptr<PcmClip>> clips, rt::Duration silentFor)
    : loop_(loop), rec_(rec), clips_(std::move(clips)), silentFor_(silentFor) {}

std::shared_ptr<SoundChannel> VirtualSoundSystem::play(const std::string& asset, rt::Duration from) {
    // A silenced sound is played all the same; the record says it was not heard.
    rec_.add({"sound", asset, silenced(asset) ? std::vector<std::string>{"muted"} : std::vector<std::string>{},
              from.count()});
    std::shared_ptr<const PeakIndex> peaks;
    if (auto it = clips_.find(asset); it != clips_.end() && it->second) {
        auto& index = peaks_[asset];
        // Later plays of the asset share this index. An asset without a clip gets no entry, and
        // its channel answers 0 for its peaks.
        if (!index) index = std::make_shared<const PeakIndex>(it->second);
        peaks = index;
    }
    const double duration = peaks ? peaks->clip().durationMs() : silentFor_.count();
    auto ch = std::make_shared<Channel>(loop_, rec_, asset, peaks, from.count(), duration);
    ch->arm();
    // Ended channels stay in the list until here, which is why playingCount() asks each one
    // instead of taking the size.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](auto& c) { return !c->playing(); }), live_.end());
    live_.push_back(ch);
    return ch;
}

void VirtualSoundSystem::stopAll() {
    rec_.add({"sound-stop-all", "", {}, 0});
    for (auto& c : live_) c->halt();
    live_.clear();
}

size_t VirtualSoundSystem::playingCount() const {
    size_t n = 0;
    for (auto& c : live_)
        if (c->playing()) ++n;
    return n;
}

std::map<std::string, std::shared_ptr<PcmClip>> loadSoundFolder(const std::string& dir,
                                                                const std::function<void(const std::string&)>& log) {
    std::map<std::string, std::shared_ptr<PcmClip>> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string ext = e.path().extension().string();
        if (std::find(std::begin(kSoundExtensions), std::end(kSoundExtensions), ext) == std::end(kSoundExtensions))
            continue;
        // A file that fails to load is logged and left out; the others still load.
        try {
            out[e.path().stem().string()] = std::make_shared<PcmClip>(loadSoundFile(e.path().string()));
        } catch (const std::exception& ex) {
            if (log) log(ex.what());
        }
    }
    // A folder that cannot be opened gives an empty loop, so the caller gets an empty map and this
    // message, not an exception.
    if (ec && log) log("sound folder " + dir + " cannot be read: " + ec.message());
    return out;
}

}  // namespace tob
