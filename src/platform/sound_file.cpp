/*
 * Turns a sound file into a PcmClip, choosing the decoder by the path's ending. WAV paths go to
 * loadWav; Ogg files are read whole into memory and passed to parseOggVorbis, which can also be
 * called on its own. Failures on the Ogg path are thrown as WavError, as a caller would expect for
 * either format.
 */
#include "platform/sound_file.h"

#include <cstdlib>
#include <memory>

#include "files/safe_file.h"
#include "platform/stb_vorbis_names.h"
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace tob {

namespace {
// Far beyond any of the game's sounds (the music is a few megabytes).
constexpr std::size_t kMaxSoundFileBytes = 256u * 1024u * 1024u;
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

PcmClip parseOggVorbis(const std::vector<unsigned char>& bytes, const std::string& nameForMessages) {
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    // The decoder returns the frames per channel, or a negative number on failure; empty input
    // takes the failure path without calling it.
    const int frames =
        bytes.empty() ? -1 : stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &decoded);
    // The decoder allocates the buffer with malloc, so free must release it. Taking ownership
    // before the checks covers the throws below too.
    std::unique_ptr<short, decltype(&std::free)> owned(decoded, &std::free);
    if (frames < 0 || !decoded) throw WavError(nameForMessages + ": not an Ogg Vorbis sound, or damaged");
    if (channels < 1 || channels > 2)
        throw WavError(nameForMessages + ": " + std::to_string(channels) + " channels (the game plays 1 or 2)");
    if (rate <= 0) throw WavError(nameForMessages + ": no sample rate");
    PcmClip clip;
    clip.sampleRate = rate;
    clip.channels = channels;
    // Samples are interleaved: 100 stereo frames are 200 values.
    clip.samples.assign(decoded, decoded + size_t(frames) * size_t(channels));
    return clip;
}

PcmClip loadSoundFile(const std::string& path) {
    // The match is case-sensitive, so ".OGG" goes to the WAV reader.
    if (!endsWith(path, ".ogg")) return loadWav(path);
    // Read without blocking: a FIFO or a device at the path is refused, not waited on.
    const FileRead file = readSmallFile(path, kMaxSoundFileBytes);
    if (file.outcome != FileRead::Outcome::Read)
        throw WavError(path + ": cannot be read" + (file.why.empty() ? std::string() : " (" + file.why + ")"));
    const std::vector<unsigned char> bytes(file.text.begin(), file.text.end());
    return parseOggVorbis(bytes, path);
}

}  // namespace tob
