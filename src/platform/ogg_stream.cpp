#include "platform/ogg_stream.h"

#include <algorithm>
#include <cstdlib>

#include "platform/stb_vorbis_names.h"
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace tob {

namespace {
// Frames decoded at each step: about 46 ms of sound at 44.1 kHz.
constexpr std::size_t kStepFrames = 2048;
}  // namespace

OggStream::OggStream(std::vector<unsigned char> bytes, const std::string& nameForMessages) : bytes_(std::move(bytes)) {
    int error = 0;
    if (!bytes_.empty()) vorbis_ = stb_vorbis_open_memory(bytes_.data(), int(bytes_.size()), &error, nullptr);
    if (!vorbis_) throw WavError(nameForMessages + ": not an Ogg Vorbis sound, or damaged");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis_);
    const unsigned int frames = stb_vorbis_stream_length_in_samples(vorbis_);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0 || frames == 0) {
        const std::string why = info.channels < 1 || info.channels > 2
                                    ? std::to_string(info.channels) + " channels (the game plays 1 or 2)"
                                    : info.sample_rate == 0 ? std::string("no sample rate") : std::string("no sound in it");
        stb_vorbis_close(vorbis_);
        vorbis_ = nullptr;
        throw WavError(nameForMessages + ": " + why);
    }
    clip_->sampleRate = int(info.sample_rate);
    clip_->channels = info.channels;
    // Silent to begin with, copied in one go from cleared memory (filling the vector one
    // sample at a time cost a slow phone a tenth of a second for the music).
    const std::size_t count = std::size_t(frames) * std::size_t(info.channels);
    const std::unique_ptr<std::int16_t, decltype(&std::free)> silence(
        static_cast<std::int16_t*>(std::calloc(count, sizeof(std::int16_t))), &std::free);
    if (!silence) {
        stb_vorbis_close(vorbis_);
        vorbis_ = nullptr;
        throw WavError(nameForMessages + ": no room for its sound");
    }
    clip_->samples.assign(silence.get(), silence.get() + count);
}

OggStream::~OggStream() {
    if (vorbis_) stb_vorbis_close(vorbis_);
}

bool OggStream::decodeSome() {
    if (done_) return false;
    const std::size_t channels = std::size_t(clip_->channels);
    const std::size_t room = std::min(kStepFrames, clip_->frames() - decoded_);
    const int got = room == 0 ? 0
                              : stb_vorbis_get_samples_short_interleaved(vorbis_, int(channels),
                                                                         clip_->samples.data() + decoded_ * channels,
                                                                         int(room * channels));
    decoded_ += std::size_t(std::max(0, got));
    if (got <= 0 || decoded_ >= clip_->frames()) {
        // The decoder and the file's bytes are no longer needed; what did not decode stays silent.
        done_ = true;
        stb_vorbis_close(vorbis_);
        vorbis_ = nullptr;
        std::vector<unsigned char>().swap(bytes_);
    }
    return !done_;
}

void OggStream::decodeTo(std::size_t frames) {
    while (decoded_ < frames && decodeSome()) {
    }
}

}  // namespace tob
