#pragma once
// An Ogg Vorbis sound decoded a little at a time as it plays. The clip has the sound's
// whole length at once, silent where it is not decoded yet, and fills in from its
// start: starting the music costs its first moments, not the whole decode in one go
// (on a phone's slower processor that was most of a second without a frame).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/wav_file.h"

struct stb_vorbis;

namespace tob {

class OggStream {
public:
    // Throws WavError naming the sound when the bytes are not Ogg Vorbis of 1 or 2 channels.
    OggStream(std::vector<unsigned char> bytes, const std::string& nameForMessages);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // The whole sound; its samples past decodedFrames() are silent so far. The clip's
    // length never changes, so what points into its samples stays valid.
    const std::shared_ptr<PcmClip>& clip() const { return clip_; }
    std::size_t decodedFrames() const { return decoded_; }
    bool done() const { return done_; }
    // Decodes the next stretch (a few dozen ms of sound); false once the sound is all in.
    bool decodeSome();
    // Decodes on until at least `frames` frames are in, or the sound ends.
    void decodeTo(std::size_t frames);

private:
    std::vector<unsigned char> bytes_;  // the decoder reads from these
    stb_vorbis* vorbis_ = nullptr;
    std::shared_ptr<PcmClip> clip_ = std::make_shared<PcmClip>();
    std::size_t decoded_ = 0;
    bool done_ = false;
};

}  // namespace tob
