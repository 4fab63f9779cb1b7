#pragma once
// Playing the app's own sound assets.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "runtime/duration.h"

namespace tob {

class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    virtual rt::Duration position() const = 0;  // from the sound's start
    virtual void stop() = 0;
    virtual double leftPeak() const = 0;  // 0..1 while playing, 0 once stopped
    virtual double rightPeak() const = 0;
    // The left and right peaks this playback will give `ahead` from now if it plays on:
    // what leftPeak and rightPeak will say then (0 while stopped). A level meter sees its
    // next change coming with it.
    virtual std::array<double, 2> peaksAhead(rt::Duration ahead) const = 0;
    // How long the playback has to go to the end of the sound (0 once there, or stopped).
    virtual rt::Duration remaining() const = 0;
    virtual double volume() const = 0;
    virtual void setVolume(double v) = 0;
    virtual bool playing() const = 0;
    // Runs once when the playback reaches the end of the sound (not when stopped).
    std::function<void()> onComplete;
};

// The player's two sound switches: the music player's track, and every other sound.
enum class SoundGroup { Cues, Music };
inline SoundGroup soundGroupOf(const std::string& asset) {
    return asset == "music" || asset == "music.wav" ? SoundGroup::Music : SoundGroup::Cues;
}

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    virtual std::shared_ptr<SoundChannel> play(const std::string& asset, rt::Duration from) = 0;
    virtual void stopAll() = 0;
    // Readies a sound ahead of its first play (read, decoded, made ready for the device),
    // so that the first play, often the answer to a tap, costs what the later ones do. A
    // system may put it off to a quiet moment; one without a device has nothing to do.
    virtual void prepareLater(const std::string& asset) { (void)asset; }

    // A silenced group still plays every sound on time, with its position, volume and end,
    // only without output; the game cannot tell.
    void setSilenced(SoundGroup group, bool silenced) {
        if (silenced_[int(group)] == silenced) return;
        silenced_[int(group)] = silenced;
        silencingChanged();
    }
    bool silenced(const std::string& asset) const { return silenced_[int(soundGroupOf(asset))]; }

protected:
    // Sounds playing now follow a change of the switches.
    virtual void silencingChanged() {}

private:
    bool silenced_[2] = {false, false};
};

// A sound object of the game: an asset by name, played afresh at each play.
class Sound {
public:
    Sound() = default;
    Sound(SoundSystem* system, std::string asset) : system_(system), asset_(std::move(asset)) {}
    std::shared_ptr<SoundChannel> play(rt::Duration from = {}) const {
        return system_ ? system_->play(asset_, from) : nullptr;
    }
    const std::string& asset() const { return asset_; }
    explicit operator bool() const { return system_ != nullptr; }

private:
    SoundSystem* system_ = nullptr;
    std::string asset_;
};

}  // namespace tob
