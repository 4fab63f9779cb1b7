#include "frontend/mixer_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/mapped_file.h"
#include "platform/sound_file.h"

namespace tob {

namespace {

using namespace std::chrono_literals;

constexpr rt::Duration kMissingSound = 500ms;  // a sound file that cannot be read plays this long, silently
// A device that has not reported a sound's end this long after it was due (a lost or
// stalled device) is not waited for any more.
constexpr rt::Duration kDeviceGrace = 1500ms;
// Sound files at least this large are played from the file as they go (the music, the
// wind): only the stretch round what is playing stays in memory.
constexpr std::uintmax_t kReadAsPlayedBytes = std::uintmax_t(1) << 20;
// How often the stretches played are handed back, and how much round each position is kept.
constexpr rt::Duration kReleaseEvery = 250ms;
constexpr rt::Duration kKeepBehind = 250ms, kKeepAhead = 1000ms;
#ifdef __EMSCRIPTEN__
// In the browser the device reads the samples between the page's turns, on the same
// thread: an Ogg Vorbis sound (the browser's) is decoded as it plays, its next second
// at each play and turn at least, and the rest a few ms of work a turn.
constexpr bool kDecodeAsPlayed = true;
#else
// A desktop's device reads from a thread of its own (and its sounds are WAVs): decoded whole.
constexpr bool kDecodeAsPlayed = false;
#endif
// Decoded ahead of what plays: at each turn, and at the start until the next turn.
constexpr rt::Duration kDecodeLead = 1000ms, kStartLead = 250ms;
constexpr std::chrono::microseconds kDecodeTurn{2000};

// What the audio thread tells the main thread: which plays reached their end (or were
// halted) on which mixing channel. SDL_mixer has one device per process, so one of these.
struct FinishBoard {
    std::mutex mutex;
    std::uint64_t playing[MixerSoundSystem::kChannels] = {};  // play id started on each channel
    std::uint64_t done[MixerSoundSystem::kChannels] = {};     // play id last finished on each channel
    std::vector<std::uint64_t> finished;
    bool owned = false;
};
FinishBoard board;

// On the audio thread, each playing channel's samples on their way into the mix (a copy
// of them: the sound's own samples are only read).
void makeRoomInMix(int /*channel*/, void* stream, int len, void* /*unused*/) {
    MixerSoundSystem::makeRoom(static_cast<std::int16_t*>(stream), std::size_t(len) / sizeof(std::int16_t));
}

// The end of the mix, on the audio thread: the limiter that makes up the channels' headroom.
void limitMix(void* limiter, Uint8* stream, int len) {
    auto* l = static_cast<MixLimiter*>(limiter);
    const int frameBytes = int(sizeof(std::int16_t)) * l->channels();
    l->process(reinterpret_cast<std::int16_t*>(stream), std::size_t(len / frameBytes));
}

void channelFinished(int channel) {
    if (channel < 0 || channel >= MixerSoundSystem::kChannels) return;
    std::lock_guard<std::mutex> lock(board.mutex);
    const std::uint64_t id = board.playing[channel];
    if (board.done[channel] == id) return;
    board.done[channel] = id;
    board.finished.push_back(id);
}

}  // namespace

class MixerSoundSystem::Channel : public SoundChannel {
public:
    Channel(MixerSoundSystem* system, rt::OwnerToken::Watch systemAlive, std::uint64_t id, int mixChannel,
            std::shared_ptr<const PeakIndex> peaks, double from, double duration, std::string asset)
        : asset_(std::move(asset)),
          system_(system),
          systemAlive_(std::move(systemAlive)),
          id_(id),
          mix_(mixChannel),
          peaks_(std::move(peaks)),
          from_(std::clamp(from, 0.0, duration)),
          duration_(duration),
          start_(system->now()) {}

    rt::Duration position() const override {
        if (!playing_ || !systemAlive_.alive()) return rt::Duration(stoppedAt_);
        return rt::Duration(std::min(duration_, from_ + std::max(0.0, system_->now() - start_)));
    }
    void stop() override {
        if (!playing_) return;
        stoppedAt_ = position().count();
        playing_ = false;
        if (systemAlive_.alive() && mix_ >= 0) system_->halt(mix_, id_);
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
    void setVolume(double v) override {
        volume_ = std::clamp(v, 0.0, 1.0);
        applyVolume();
    }
    // What the device plays: the game's volume, or nothing while the sound's group is silenced.
    void applyVolume() {
        if (!playing_ || mix_ < 0 || !systemAlive_.alive()) return;
        Mix_Volume(mix_, system_->silenced(asset_) ? 0 : int(std::lround(volume_ * MIX_MAX_VOLUME)));
    }
    bool playing() const override { return playing_; }
    const PcmClip* clip() const { return peaks_ ? &peaks_->clip() : nullptr; }

    // The end was reached: returns whether the game is to hear of it.
    bool finish() {
        if (!playing_) return false;
        stoppedAt_ = duration_;
        playing_ = false;
        return true;
    }
    // Silent channels end on real time; device channels when the device says so, or
    // at the latest a grace period after they were due.
    bool due() const {
        if (!playing_) return false;
        const double late = system_->now() - start_ - (duration_ - from_);
        return mix_ < 0 ? late >= 0 : late >= kDeviceGrace.count();
    }
    std::uint64_t id() const { return id_; }
    void stopSilently() {
        if (!playing_) return;
        stoppedAt_ = position().count();
        playing_ = false;
    }
    int mixChannel() const { return mix_; }

private:
    std::string asset_;
    MixerSoundSystem* system_;
    rt::OwnerToken::Watch systemAlive_;
    std::uint64_t id_;
    int mix_;
    std::shared_ptr<const PeakIndex> peaks_;
    PeakMeter meter_;
    double from_, duration_, start_;
    double stoppedAt_ = 0;
    double volume_ = 1;
    bool playing_ = true;
};

MixerSoundSystem::MixerSoundSystem(const rt::ContentPaths& paths, DebugLog& log, Output output,
                                   std::function<double()> clockMs)
    : paths_(paths), log_(log), clock_(std::move(clockMs)) {
    if (!clock_) {
        const auto start = std::chrono::steady_clock::now();
        clock_ = [start] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
    }
    if (output == Output::Silent) return;
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        if (board.owned) {
            log_.write("sound: the sound device is already in use; these sounds play silently");
            return;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.write(std::string("sound: no sound device (") + SDL_GetError() + "); sounds play silently");
        return;
    }
    audioSubsystem_ = true;
    // Without a device the audio subsystem goes too: kept, it would go on looking for
    // devices in a thread of its own for as long as the game runs, for nothing.
    const auto silently = [this](const std::string& why) {
        log_.write(why + "; sounds play silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem_ = false;
    };
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        silently(std::string("sound: no sound device (") + Mix_GetError() + ")");
        return;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
        const std::string why = std::string("sound: the sound device gives no format (") + Mix_GetError() + ")";
        Mix_CloseAudio();
        silently(why);
        return;
    }
    deviceRate_ = freq;
    deviceFormat_ = format;
    deviceChannels_ = channels;
    Mix_AllocateChannels(kChannels);
    if (format == AUDIO_S16SYS) {
        limiter_ = std::make_unique<MixLimiter>(channels, freq);
        Mix_SetPostMix(limitMix, limiter_.get());
    } else {
        log_.write("sound: the sound device mixes in another format than 16-bit; overlapping sounds may clip");
    }
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        board.owned = true;
        std::fill(std::begin(board.playing), std::end(board.playing), 0);
        std::fill(std::begin(board.done), std::end(board.done), 0);
        board.finished.clear();
    }
    Mix_ChannelFinished(channelFinished);
    device_ = true;
}

MixerSoundSystem::~MixerSoundSystem() {
    owner_.cancelPending();  // the channels still held stop calling in
    if (device_) {
        Mix_ChannelFinished(nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (Slot& s : slots_)
            if (s.chunk) Mix_FreeChunk(s.chunk);
        Mix_CloseAudio();
        std::lock_guard<std::mutex> lock(board.mutex);
        board.owned = false;
        board.finished.clear();
    }
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerSoundSystem::Asset& MixerSoundSystem::asset(const std::string& name) {
    auto it = assets_.find(name);
    if (it != assets_.end()) return it->second;
    Asset& a = assets_[name];
    const bool hasExtension = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
    const std::string relative = "sounds/" + name + (hasExtension ? "" : ".wav");
    const std::string full = paths_.find(relative);
    if (full.empty()) {
        a.missing = true;
        log_.write("sound: " + relative + " is missing from the content folders; it plays silently");
        return a;
    }
    try {
        std::error_code ec;
        const bool wav = full.size() > 4 && full.compare(full.size() - 4, 4, ".wav") == 0;
        const std::uintmax_t bytes = wav ? std::filesystem::file_size(full, ec) : 0;
        const bool large = wav && !ec && bytes >= kReadAsPlayedBytes;
        const bool ogg = full.size() > 4 && full.compare(full.size() - 4, 4, ".ogg") == 0;
        if (ogg && kDecodeAsPlayed) {
            std::ifstream in(full, std::ios::binary | std::ios::ate);
            std::vector<unsigned char> file(in ? std::size_t(std::max<std::streamoff>(0, in.tellg())) : 0);
            if (!in || !in.seekg(0) || !in.read(reinterpret_cast<char*>(file.data()), std::streamsize(file.size())))
                throw WavError(full + ": cannot be read");
            a.stream = std::make_unique<OggStream>(std::move(file), full);
            a.clip = a.stream->clip();
            a.filling = std::make_shared<PeakIndex>(a.clip, 0);
            a.peaks = a.filling;
        } else {
            a.clip = std::make_shared<PcmClip>(large ? mapWav(full) : loadSoundFile(full));
            a.peaks = std::make_shared<const PeakIndex>(a.clip);
        }
    } catch (const std::exception& e) {
        a.missing = true;
        log_.write(std::string("sound: ") + e.what() + "; it plays silently");
        return a;
    }
    if (!device_ || a.clip->sampleCount() == 0) return a;
    // A clip already in the device's format is played from its own samples: no second copy
    // (the music is the largest of them).
    if (deviceFormat_ == AUDIO_S16SYS && a.clip->channels == deviceChannels_ && a.clip->sampleRate == deviceRate_) {
        a.direct = true;
        return a;
    }
    // Otherwise converted once into the device's own format, so any start offset is a
    // plain slice (of the whole sound: one decoded as it plays is decoded now).
    if (a.stream) decodeTo(a, a.clip->frames());
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(a.clip->channels), a.clip->sampleRate, deviceFormat_,
                          Uint8(deviceChannels_), deviceRate_) < 0) {
        log_.write("sound: " + relative + " cannot be converted for the device (" + SDL_GetError() +
                   "); it plays silently");
        return a;
    }
    const size_t bytes = a.clip->sampleCount() * sizeof(std::int16_t);
    std::vector<std::uint8_t> buffer(bytes * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(buffer.data(), a.clip->data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        log_.write("sound: " + relative + " cannot be converted for the device (" + SDL_GetError() +
                   "); it plays silently");
        return a;
    }
    buffer.resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
    buffer.shrink_to_fit();  // the room the conversion needed is not kept
    a.converted = std::move(buffer);
    return a;
}

std::uint8_t* MixerSoundSystem::Asset::pcm() {
    // The mixer only reads a chunk's bytes (the channel's effect works on a copy), so a
    // clip mapped read-only from its file can be played where it lies.
    if (direct) return const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(clip->data()));
    return converted.data();
}

std::size_t MixerSoundSystem::Asset::pcmBytes() const {
    if (direct) return clip->sampleCount() * sizeof(std::int16_t);
    return converted.size();
}

int MixerSoundSystem::freeMixChannel() {
    for (int ch = 0; ch < kChannels; ++ch) {
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            finished = board.done[ch] == board.playing[ch];
        }
        if (finished && !Mix_Playing(ch)) return ch;
    }
    return -1;
}

void MixerSoundSystem::halt(int mixChannel, std::uint64_t id) {
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        current = board.playing[mixChannel] == id && board.done[mixChannel] != id;
    }
    // Only the main thread starts sounds, so the channel still holds this play here.
    if (current) Mix_HaltChannel(mixChannel);
}

void MixerSoundSystem::freeFinishedChunks() {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (!slots_[ch].chunk) continue;
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            finished = board.done[ch] == board.playing[ch];
        }
        if (finished && !Mix_Playing(ch)) {
            Mix_FreeChunk(slots_[ch].chunk);
            slots_[ch].chunk = nullptr;
        }
    }
}

std::shared_ptr<SoundChannel> MixerSoundSystem::play(const std::string& name, rt::Duration from) {
    Asset& a = asset(name);
    const double duration = a.clip ? a.clip->durationMs() : kMissingSound.count();
    const double fromMs = std::isfinite(from.count()) && from.count() >= 0 ? from.count() : 0;
    if (a.stream) decodeTo(a, size_t((fromMs + kStartLead.count()) * a.clip->sampleRate / 1000.0));
    const std::uint64_t id = nextId_++;
    releasedSinceLastPlay_ = false;
    int mix = -1;
    const size_t pcmBytes = a.pcmBytes();
    if (device_ && pcmBytes > 0) {
        const int bytesPerFrame = int(SDL_AUDIO_BITSIZE(deviceFormat_) / 8) * deviceChannels_;
        const size_t frames = pcmBytes / size_t(bytesPerFrame);
        const size_t startFrame = std::min(frames, size_t(std::floor(fromMs * deviceRate_ / 1000.0)));
        const size_t offset = startFrame * size_t(bytesPerFrame);
        if (offset < pcmBytes) {
            mix = freeMixChannel();
            if (mix < 0) {
                log_.write("sound: all " + std::to_string(kChannels) + " channels are busy; " + name +
                           " plays silently");
            } else {
                if (slots_[mix].chunk) Mix_FreeChunk(slots_[mix].chunk);
                slots_[mix].chunk = Mix_QuickLoad_RAW(a.pcm() + offset, Uint32(pcmBytes - offset));
                {
                    std::lock_guard<std::mutex> lock(board.mutex);
                    board.playing[mix] = id;
                }
                Mix_Volume(mix, silenced(name) ? 0 : MIX_MAX_VOLUME);
                // The channel is free, so nothing plays on it: the room is made from its first
                // sample on (the mixer drops a channel's effects when its sound ends).
                const bool roomMade = !limiter_ || Mix_RegisterEffect(mix, makeRoomInMix, nullptr, nullptr) != 0;
                if (!roomMade || !slots_[mix].chunk || Mix_PlayChannel(mix, slots_[mix].chunk, 0) < 0) {
                    log_.write("sound: " + name + " cannot play (" + Mix_GetError() + "); it plays silently");
                    std::lock_guard<std::mutex> lock(board.mutex);
                    board.done[mix] = id;
                    mix = -1;
                }
            }
        }
    }
    auto channel = std::make_shared<Channel>(this, owner_.watch(), id, mix, a.peaks, fromMs, duration, name);
    live_[id] = channel;
    return channel;
}

void MixerSoundSystem::makeRoom(std::int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = std::int16_t(std::lround(samples[i] * kChannelGain));
}

void MixerSoundSystem::silencingChanged() {
    for (auto& [id, channel] : live_) channel->applyVolume();
}

void MixerSoundSystem::stopAll() {
    for (auto& [id, c] : live_) c->stopSilently();
    if (device_) Mix_HaltChannel(-1);
}

void MixerSoundSystem::pump() {
    std::vector<std::uint64_t> finished;
    if (device_) {
        std::lock_guard<std::mutex> lock(board.mutex);
        finished.swap(board.finished);
    }
    std::vector<std::shared_ptr<Channel>> completed;
    for (std::uint64_t id : finished) {
        auto it = live_.find(id);
        if (it == live_.end()) continue;
        if (it->second->finish()) completed.push_back(it->second);
        live_.erase(it);
    }
    for (auto it = live_.begin(); it != live_.end();) {
        const auto& c = it->second;
        if (c->due()) {
            if (c->mixChannel() >= 0) halt(c->mixChannel(), c->id());
            if (c->finish()) completed.push_back(c);
        }
        // Stopped and finished channels need no more watching.
        if (!c->playing())
            it = live_.erase(it);
        else
            ++it;
    }
    if (device_) freeFinishedChunks();
    if (!live_.empty()) {
        releasePlayed();
    } else if (!releasedSinceLastPlay_) {
        // Once nothing plays, one pass at once hands back all the last plays kept, and
        // none is needed until the next play.
        lastRelease_ = -1e300;
        releasePlayed();
        releasedSinceLastPlay_ = true;
    }
    decodeAhead();
    for (auto& c : completed)
        if (c->onComplete) {
            auto fn = c->onComplete;
            fn();
        }
}

void MixerSoundSystem::prepareLater(const std::string& name) {
    if (assets_.count(name) || std::find(toReady_.begin(), toReady_.end(), name) != toReady_.end()) return;
    toReady_.push_back(name);
}

void MixerSoundSystem::readyOne() {
    while (!toReady_.empty()) {
        const std::string name = toReady_.front();
        toReady_.pop_front();
        if (assets_.count(name)) continue;  // played meanwhile
        Asset& a = asset(name);
        if (a.stream) decodeTo(a, a.clip->frames());
        return;
    }
}

void MixerSoundSystem::releasePlayed() {
    const double t = now();
    if (t - lastRelease_ < kReleaseEvery.count() && t >= lastRelease_) return;
    lastRelease_ = t;
    for (auto& [name, a] : assets_) {
        if (!a.clip || !a.clip->file) continue;
        const PcmClip& clip = *a.clip;
        // The frames kept: round the position of each play of this sound.
        std::vector<std::pair<size_t, size_t>> keep;
        for (const auto& [id, c] : live_) {
            if (!c->playing() || c->clip() != a.clip.get()) continue;
            const rt::Duration at = c->position();
            auto frame = [&clip](rt::Duration when) {
                return size_t(std::max(0.0, when.count()) * clip.sampleRate / 1000.0);
            };
            keep.emplace_back(frame(at - kKeepBehind), frame(at + kKeepAhead));
            clip.prefetchFrames(frame(at), frame(at + kKeepAhead));
        }
        std::sort(keep.begin(), keep.end());
        size_t from = 0;
        for (const auto& [begin, end] : keep) {
            if (begin > from) clip.releaseFrames(from, begin);
            from = std::max(from, end);
        }
        clip.releaseFrames(from, clip.frames());
    }
}

void MixerSoundSystem::decodeTo(Asset& a, std::size_t frames) {
    const std::size_t before = a.stream->decodedFrames();
    a.stream->decodeTo(frames);
    a.filling->refresh(before, a.stream->decodedFrames());
    if (a.stream->done()) {
        a.stream.reset();
        a.filling.reset();
    }
}

void MixerSoundSystem::decodeAhead() {
    const auto start = std::chrono::steady_clock::now();
    for (auto& [name, a] : assets_) {
        if (!a.stream) continue;
        // Whatever plays of it has its next moments decoded, whatever the time it takes...
        std::size_t needed = 0;
        for (const auto& [id, c] : live_)
            if (c->playing() && c->clip() == a.clip.get())
                needed = std::max(needed, size_t((c->position() + kDecodeLead).count() * a.clip->sampleRate / 1000.0));
        decodeTo(a, needed);
        // ...and the rest comes a few ms of work at a time, so that no turn is long.
        while (a.stream && std::chrono::steady_clock::now() - start < kDecodeTurn) {
            const std::size_t before = a.stream->decodedFrames();
            decodeTo(a, before + 1);
        }
    }
}

size_t MixerSoundSystem::heldSoundBytes() const {
    size_t bytes = 0;
    for (const auto& [name, a] : assets_) {
        if (a.clip)
            bytes += a.clip->file ? a.clip->file->residentBytes() : a.clip->samples.size() * sizeof(std::int16_t);
        bytes += a.converted.size();
    }
    return bytes;
}

bool MixerSoundSystem::needsLooking() const {
    if (!live_.empty() || !toReady_.empty() || !releasedSinceLastPlay_) return true;
    for (const auto& [name, a] : assets_)
        if (a.stream) return true;
    for (const Slot& s : slots_)
        if (s.chunk) return true;
    return false;
}

size_t MixerSoundSystem::playingCount() const {
    size_t n = 0;
    for (auto& [id, c] : live_)
        if (c->playing()) ++n;
    return n;
}

}  // namespace tob
