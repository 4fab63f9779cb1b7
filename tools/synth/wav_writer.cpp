/*
 * Builds the whole WAV image in memory, a 44-byte header and then the interleaved samples, and
 * writes it in one go. The put helpers append little-endian fields whatever the host's byte order,
 * so the order of the calls is the file layout.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace synth {

namespace {
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void putTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

void writeWav(const std::string& path, const AudioBuffer& buffer) {
    const auto channels = static_cast<std::uint16_t>(buffer.channels);
    // Two bytes a sample: 100 stereo frames give 400.
    const auto dataBytes = static_cast<std::uint32_t>(buffer.frames() * channels * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its tag and this field, 8 of the 44 header bytes.
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1);  // integer PCM
    put16(bytes, channels);
    put32(bytes, kSampleRate);
    put32(bytes, kSampleRate * channels * 2u);
    put16(bytes, static_cast<std::uint16_t>(channels * 2));
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        for (int c = 0; c < channels; ++c) {
            // Clamping first keeps the scaled value within 16 bits, so louder peaks flatten
            // instead of wrapping round. For example, -0.5 scales to -16383.5, rounds to -16384
            // and is stored as the bytes 00 C0.
            const double v = std::clamp(static_cast<double>(buffer.channel(c)[i]), -1.0, 1.0);
            put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot open " + path + " for writing");
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("failed writing " + path);
}

}  // namespace synth
