#pragma once
// The game's sounds on the speakers, through SDL_mixer. Each sound file is read
// the first time it plays and kept; a large one (the music) is played from the file
// itself, with only the stretch round what is playing in memory; in the browser an Ogg
// Vorbis sound is decoded as it plays, a little each turn. Without a sound device the same
// channels run silently on real time, with the same positions, peaks and completions.
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/mix_limiter.h"
#include "platform/lifecycle.h"
#include "platform/ogg_stream.h"
#include "platform/peak_index.h"
#include "platform/sound.h"
#include "platform/wav_file.h"
#include "runtime/content_paths.h"
#include "runtime/event_loop.h"

struct Mix_Chunk;

namespace tob {

class MixerSoundSystem : public SoundSystem {
public:
    enum class Output { Device, Silent };
    static constexpr int kChannels = 32;
    // Each channel's samples go into the device's mix at this share of their level (12 dB
    // of room), and the mix is made up and limited after it (MixLimiter): sounds that
    // overlap never clip. The game's volume stays the device's channel volume.
    static constexpr double kChannelGain = 0.25;
    // What a channel's samples go through on their way into the mix: kChannelGain, rounded.
    static void makeRoom(std::int16_t* samples, std::size_t count);

    // clockMs: real time in ms (a steady clock when not given). Output::Silent never
    // opens a device.
    MixerSoundSystem(const rt::ContentPaths& paths, DebugLog& log, Output output = Output::Device,
                     std::function<double()> clockMs = {});
    ~MixerSoundSystem() override;
    MixerSoundSystem(const MixerSoundSystem&) = delete;
    MixerSoundSystem& operator=(const MixerSoundSystem&) = delete;

    // asset: a file name in sounds/, with or without ".wav".
    std::shared_ptr<SoundChannel> play(const std::string& asset, rt::Duration from) override;
    void stopAll() override;
    // Reads a sound ahead of its first play (as its first play would), so that the play
    // itself costs little: the browser's start reads the title's sounds in tasks of their own.
    void prepare(const std::string& asset) { this->asset(asset); }
    // Delivers the completions of sounds that reached their end; call once per loop turn
    // on the main thread.
    void pump();
    // Put off: the sound is readied by readyOne() at a quiet turn.
    void prepareLater(const std::string& asset) override;
    // Readies the next sound put off by prepareLater(), if any (a cue, decoded whole): for a
    // turn of the window's loop in which nothing moves.
    void readyOne();

    // Whether the loop must still turn between events for the sound: something plays (its
    // end is looked for), a stream is being decoded, a sound waits to be readied, or what the
    // last plays held in memory is not handed back yet. A quiet game's loop can sleep.
    bool needsLooking() const;

    bool hasDevice() const { return device_; }
    // Bytes of sound samples in memory: those of sounds held whole, converted copies, and
    // of sounds played from their files the part in memory now (peak indexes aside).
    size_t heldSoundBytes() const;
    size_t playingCount() const;

protected:
    void silencingChanged() override;

private:
    class Channel;
    struct Asset {
        std::shared_ptr<PcmClip> clip;
        std::shared_ptr<const PeakIndex> peaks;  // what the channels' peaks are read from
        std::vector<std::uint8_t> converted;     // in the device's format, when the clip's own is not
        bool direct = false;                     // the clip's samples are already in the device's format
        // A sound decoded as it plays, while it is not all in, and the index of its peaks to tell.
        std::unique_ptr<OggStream> stream;
        std::shared_ptr<PeakIndex> filling;
        bool missing = false;
        // The bytes the device plays (the clip's own samples or the converted copy); empty when silent.
        std::uint8_t* pcm();
        std::size_t pcmBytes() const;
    };
    struct Slot {
        Mix_Chunk* chunk = nullptr;
    };

    Asset& asset(const std::string& name);
    int freeMixChannel();
    void halt(int mixChannel, std::uint64_t id);
    double now() const { return clock_(); }
    void freeFinishedChunks();
    // Sounds played from their files hand back what is not near a playing position.
    void releasePlayed();
    // Sounds decoded as they play: decoded at least to `frames`, then on for a few ms at
    // most at each turn, ahead of where they play.
    void decodeTo(Asset& a, std::size_t frames);
    void decodeAhead();

    rt::ContentPaths paths_;
    DebugLog& log_;
    std::function<double()> clock_;
    bool device_ = false;
    bool audioSubsystem_ = false;
    int deviceRate_ = 44100;
    std::uint16_t deviceFormat_ = 0;
    int deviceChannels_ = 2;
    std::unique_ptr<MixLimiter> limiter_;  // after the mix, on the audio thread
    std::map<std::string, Asset> assets_;
    std::deque<std::string> toReady_;  // sounds prepareLater() put off, first asked first
    Slot slots_[kChannels];
    std::uint64_t nextId_ = 1;
    // Playing channels are kept here, so a sound the game did not hold on to still
    // plays to its end and completes.
    std::map<std::uint64_t, std::shared_ptr<Channel>> live_;
    rt::OwnerToken owner_;  // what the channels handed out learn the system is gone by
    double lastRelease_ = -1e300;
    bool releasedSinceLastPlay_ = true;  // the pass after the last channel ended has handed all back
};

}  // namespace tob
