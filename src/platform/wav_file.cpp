/*
 * Turns WAV bytes into a PcmClip and answers questions of time and loudness about it. Both ways
 * in, parseWav() for bytes in memory and mapWav() for a mapped file, go through readLayout(),
 * which walks the chunks and throws WavError at the first thing wrong, so the code after it relies
 * on whole 16-bit mono or stereo frames. The first copies the samples, the second points into the
 * mapping and falls back to loadWav() where it can't. Peaks go from a time window to a frame range
 * and then over one channel's samples; releasing and prefetching turn frame ranges into byte
 * ranges.
 */
#include "platform/wav_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/mapped_file.h"
#include "files/safe_file.h"

namespace tob {

namespace {

// Larger than any sound the game ships; refuses absurd files before reading them.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// readLayout().
[[noreturn]] void fail(const std::string& name, const std::string& reason) { throw WavError(name + ": " + reason); }

// Little-endian reads from a byte block whose size the caller has already checked.
std::uint16_t read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t read32(const unsigned char* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool tagIs(const unsigned char* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::string tagText(const unsigned char* p) {
    std::string s;
    // Bytes outside printable ASCII become '?', so a damaged tag can't put control characters into
    // an error message.
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

Format readFormat(const unsigned char* p, std::size_t size, const std::string& name) {
    if (size < 16) fail(name, "format chunk is too short (" + std::to_string(size) + " bytes, need 16)");
    Format f;
    f.tag = read16(p);
    f.channels = read16(p + 2);
    f.sampleRate = read32(p + 4);
    f.blockAlign = read16(p + 12);
    f.bitsPerSample = read16(p + 14);
    if (f.tag == kFormatExtensible) {
        // The extensible header carries the real format in the first two bytes of its sub-format GUID.
        if (size < 40) fail(name, "extensible format chunk is too short");
        f.tag = read16(p + 24);
    }
    if (f.tag != kFormatPcm)
        fail(name, "unsupported encoding " + std::to_string(f.tag) + " (only integer PCM is played)");
    if (f.bitsPerSample != 16)
        fail(name, "unsupported sample size of " + std::to_string(f.bitsPerSample) + " bits (only 16-bit is played)");
    if (f.channels != 1 && f.channels != 2)
        fail(name, "unsupported channel count " + std::to_string(f.channels) + " (only mono or stereo)");
    if (f.sampleRate < 1000 || f.sampleRate > 384000)
        fail(name, "implausible sample rate " + std::to_string(f.sampleRate) + " Hz");
    // Past this check blockAlign is 2 or 4, never 0, and readLayout() can divide by it.
    if (f.blockAlign != f.channels * 2)
        fail(name, "frame size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
                       " channel(s) of 16-bit samples");
    return f;
}

// Where the samples lie in a WAV file's bytes, after every check of its header.
struct Layout {
    Format format;
    std::size_t dataOffset = 0, dataBytes = 0;
};

Layout readLayout(const unsigned char* base, std::size_t fileSize, const std::string& name) {
    if (fileSize == 0) fail(name, "file is empty");
    if (fileSize < 12) fail(name, "file is too short for a WAV header (" + std::to_string(fileSize) + " bytes)");
    if (!tagIs(base, "RIFF")) fail(name, "not a WAV file (no RIFF header)");
    if (!tagIs(base + 8, "WAVE")) fail(name, "not a WAV file (RIFF type is '" + tagText(base + 8) + "')");
    // Added in 64 bits: a size field near the 32-bit limit would otherwise wrap to a small number
    // and pass the check below. Bytes after riffEnd are allowed and ignored.
    const std::uint64_t riffEnd = std::uint64_t{read32(base + 4)} + 8;
    if (riffEnd > fileSize)
        fail(name, "file is truncated (header promises " + std::to_string(riffEnd) + " bytes, file has " +
                       std::to_string(fileSize) + ")");
    const auto end = static_cast<std::size_t>(riffEnd);

    bool haveFormat = false;
    Layout layout;
    std::size_t pos = 12;
    // The pad byte of an odd last chunk can carry pos one past end, so the loop tests for less,
    // not for unequal; end - pos below then can't wrap.
    while (pos < end) {
        if (end - pos < 8) fail(name, "damaged chunk header at byte " + std::to_string(pos));
        const unsigned char* chunk = base + pos;
        const std::uint32_t size = read32(chunk + 4);
        const std::size_t body = pos + 8;
        // Compared with the room left rather than by adding size to body, so a huge claimed size
        // can't overflow. The check above has made sure body is not past end.
        if (size > end - body)
            fail(name, "chunk '" + tagText(chunk) + "' at byte " + std::to_string(pos) + " claims " +
                           std::to_string(size) + " bytes but only " + std::to_string(end - body) + " remain");
        if (tagIs(chunk, "fmt ")) {
            if (haveFormat) fail(name, "more than one format chunk");
            layout.format = readFormat(base + body, size, name);
            haveFormat = true;
        } else if (tagIs(chunk, "data")) {
            // The frame size used by the next check comes from the format chunk, so that chunk has
            // to be read first.
            if (!haveFormat) fail(name, "sample data comes before the format chunk");
            if (size % layout.format.blockAlign != 0)
                fail(name, "sample data of " + std::to_string(size) + " bytes is not a whole number of frames");
            if (size == 0) fail(name, "contains no samples");
            layout.dataOffset = body;
            layout.dataBytes = size;
            return layout;
        }
        // Chunks are padded to an even length; other chunks (lists, cue points...) are skipped.
        pos = body + size + (size & 1u);
    }
    fail(name, haveFormat ? "no sample data chunk" : "no format chunk");
}

}  // namespace

double PcmClip::durationMs() const {
    if (sampleRate <= 0) return 0.0;
    return static_cast<double>(frames()) * 1000.0 / sampleRate;
}

// Rounding both ends up makes windows laid end to end share no frame and miss none. At 22050 Hz
// the window from 1 ms to 2 ms spans 22.05 to 44.1, giving first 23 and last 45, so frames 23 to
// 44. A window shorter than the gap between two frames may hold none.
PcmClip::FrameRange PcmClip::framesIn(rt::Duration from, rt::Duration window) const {
    const double fromMs = from.count(), windowMs = window.count();
    if (sampleRate <= 0 || channels <= 0) return {};
    if (!std::isfinite(fromMs) || !std::isfinite(windowMs) || windowMs <= 0.0) return {};
    const double n = static_cast<double>(frames());
    // Frame i sits at i / rate seconds; take the frames whose time falls in the window.
    const double first = std::clamp(std::ceil(fromMs * sampleRate / 1000.0), 0.0, n);
    // Clamped while still a double, because converting a negative or too large double to size_t is
    // undefined.
    const double last = std::clamp(std::ceil((fromMs + windowMs) * sampleRate / 1000.0), 0.0, n);
    if (last <= first) return {};
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

double PcmClip::peak(int channel, rt::Duration from, rt::Duration window) const {
    if (channel < 0 || channel > 1) return 0.0;
    const FrameRange range = framesIn(from, window);
    // Also taken for a clip with no channels, for which framesIn() gives an empty range; so
    // channels - 1 below is at least 0.
    if (range.first == range.last) return 0.0;
    const auto stride = static_cast<std::size_t>(channels);
    const auto ch = static_cast<std::size_t>(std::min(channel, channels - 1));
    const std::int16_t* data = this->data();
    int best = 0;  // in 16-bit steps; -32768 is the loudest, 32768 steps
    // The absolute value is taken as an int, since 32768 does not fit in 16 bits. In a stereo clip
    // the right channel of frame 10 is sample 21.
    for (std::size_t i = range.first; i < range.last; ++i) best = std::max(best, std::abs(int{data[i * stride + ch]}));
    return peakOfSteps(best);
}

PcmClip parseWav(const std::vector<unsigned char>& bytes, const std::string& name) {
    const Layout layout = readLayout(bytes.data(), bytes.size(), name);
    PcmClip clip;
    clip.sampleRate = static_cast<int>(layout.format.sampleRate);
    clip.channels = layout.format.channels;
    // Two bytes make one sample, put together by value below, so this works in any machine byte
    // order: the bytes 00 80 read as 0x8000 and become -32768.
    clip.samples.resize(layout.dataBytes / 2);
    const unsigned char* p = bytes.data() + layout.dataOffset;
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(read16(p + 2 * i));
    return clip;
}

PcmClip loadWav(const std::string& path) {
    // Read without blocking: a FIFO or a device at the path is refused, not waited on.
    const FileRead file = readSmallFile(path, kMaxFileBytes);
    if (file.outcome == FileRead::Outcome::Missing) fail(path, "cannot open file (it is missing)");
    if (file.outcome == FileRead::Outcome::Refused) fail(path, "cannot read file (" + file.why + ")");
    const std::vector<unsigned char> bytes(file.text.begin(), file.text.end());
    return parseWav(bytes, path);
}

PcmClip mapWav(const std::string& path) {
    std::string error;
    std::shared_ptr<const MappedFile> file = MappedFile::open(path, error);
    // loadWav() then either reads the file into memory or throws with the reason, so a missing
    // file is reported in the same words both ways.
    if (!file) return loadWav(path);
    // The limit is tested again here because a mapped file does not pass through readSmallFile().
    if (file->size() > kMaxFileBytes) fail(path, "file is too large to be a game sound");
    const Layout layout = readLayout(file->data(), file->size(), path);
    // The samples are used where they lie: little-endian, and on a 16-bit boundary
    // (chunks start at even bytes, and the mapping at a page).
    if constexpr (std::endian::native != std::endian::little) return loadWav(path);
    if (layout.dataOffset % alignof(std::int16_t) != 0) return loadWav(path);
    PcmClip clip;
    clip.sampleRate = static_cast<int>(layout.format.sampleRate);
    clip.channels = layout.format.channels;
    clip.fileSamples = reinterpret_cast<const std::int16_t*>(file->data() + layout.dataOffset);
    clip.fileSampleCount = layout.dataBytes / 2;
    // Moved last, since the lines above still read through it. The clip now shares ownership of
    // the mapping, which keeps fileSamples valid for it and its copies.
    clip.file = std::move(file);
    return clip;
}

namespace {
// The byte range in the clip's file of the frames [from, to), to clipped to the clip.
bool fileBytes(const PcmClip& clip, std::size_t from, std::size_t to, std::size_t& begin, std::size_t& end) {
    // False for a clip held in memory and for an empty range; begin and end are then left as they
    // were.
    if (!clip.file || clip.channels <= 0) return false;
    to = std::min(to, clip.frames());
    if (from >= to) return false;
    const auto bytesPerFrame = static_cast<std::size_t>(clip.channels) * sizeof(std::int16_t);
    const auto first =
        static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(clip.fileSamples) - clip.file->data());
    // Before the first frame and after the last only the file's header and end remain.
    begin = from == 0 ? 0 : first + from * bytesPerFrame;
    // With stereo samples starting at byte 44, frames 10 to 20 are bytes 84 to 124. A range
    // reaching the last frame takes in whatever follows the samples, up to the end of the file.
    end = to == clip.frames() ? clip.file->size() : first + to * bytesPerFrame;
    return true;
}
}  // namespace

void PcmClip::releaseFrames(std::size_t from, std::size_t to) const {
    std::size_t begin = 0, end = 0;
    if (fileBytes(*this, from, to, begin, end)) file->release(begin, end);
}

void PcmClip::prefetchFrames(std::size_t from, std::size_t to) const {
    std::size_t begin = 0, end = 0;
    if (fileBytes(*this, from, to, begin, end)) file->prefetch(begin, end);
}

}  // namespace tob
