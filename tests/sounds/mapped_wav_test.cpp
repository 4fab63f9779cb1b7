// A large sound read from its file as it plays: the same sound as reading it whole,
// the same refusals of damaged files, and only what was touched in memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/peak_index.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;

// WAV numbers are little-endian, so the low byte goes first whatever the machine's own order.
void put16(std::string& b, std::uint16_t v) {
    b += char(v & 0xff);
    b += char(v >> 8);
}
void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
}

// A stereo 16-bit WAV with a list chunk before the samples (so they start at no round offset).
std::string wavBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    std::string fmt, body;
    put16(fmt, 1);
    put16(fmt, 2);
    put32(fmt, rate);
    // Bytes per second: 2 channels of 2 bytes make 4 bytes a frame, the same 4 that follows as the
    // block size.
    put32(fmt, rate * 4);
    put16(fmt, 4);
    put16(fmt, 16);
    body += "WAVE";
    body += "LIST";
    // The length counts only the six bytes of content. It is even, so no padding byte is needed,
    // and the samples begin at byte 58, aligned for 16 bits but not for a whole frame.
    put32(body, 6);
    body += "INFOab";
    body += "fmt ";
    put32(body, std::uint32_t(fmt.size()));
    body += fmt;
    body += "data";
    put32(body, std::uint32_t(samples.size() * 2));
    for (std::int16_t s : samples) put16(body, std::uint16_t(s));
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight-byte header but includes the word WAVE, which is why
    // that is part of body.
    put32(out, std::uint32_t(body.size()));
    return out + body;
}

class MappedWav : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from deleting each other's
        // files.
        dir = fs::temp_directory_path() / ("tob-mapped-wav-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Three seconds at 44.1 kHz: about half a megabyte, over a hundred pages.
        for (int i = 0; i < 3 * 44100; ++i) {
            // The ramp climbs from 0 to 1 every 441 frames, or 10 ms, so peaks depend on exactly
            // where a window lies.
            samples.push_back(std::int16_t(std::lround(30000 * std::sin(i * 0.01) * ((i % 441) / 440.0))));
            // The right channel differs from the left, so swapped channels would show. It also
            // reaches -32768, at frame 7 for example, whose magnitude does not fit in 16 bits.
            samples.push_back(std::int16_t(i % 2 ? -32768 + i % 7 : 1234 - i % 5000));
        }
        write("long.wav", wavBytes(samples, 44100));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before anyone opens it.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p.string();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::vector<std::int16_t> samples;
};

TEST_F(MappedWav, IsTheSameSoundAsReadingItWhole) {
    const auto readClip = std::make_shared<const tob::PcmClip>(tob::loadWav(path("long.wav")));
    const auto mappedClip = std::make_shared<const tob::PcmClip>(tob::mapWav(path("long.wav")));
    const tob::PcmClip& read = *readClip;
    const tob::PcmClip& mapped = *mappedClip;
    const tob::PeakIndex readPeaks(readClip), mappedPeaks(mappedClip);
#ifdef __linux__
    ASSERT_NE(mapped.file, nullptr) << "a WAV file is read from where it lies";
    EXPECT_TRUE(mapped.samples.empty()) << "nothing is copied";
#endif
    EXPECT_EQ(mapped.sampleRate, 44100);
    EXPECT_EQ(mapped.channels, 2);
    // Stops the test on a mismatch, since the next line reads that many samples through the bare
    // pointer.
    ASSERT_EQ(mapped.sampleCount(), samples.size());
    EXPECT_EQ(std::vector<std::int16_t>(mapped.data(), mapped.data() + mapped.sampleCount()), samples);
    EXPECT_DOUBLE_EQ(mapped.durationMs(), read.durationMs());
    // Starts before the sound, inside it off any round frame, and exactly at its end of 3000 ms.
    // The shortest window, 0.01 ms, is less than one frame long.
    for (double from : {-20.0, 0.0, 13.7, 1000.0, 2990.0, 3000.0})
        for (int ch = 0; ch < 2; ++ch)
            for (double window : {0.01, 0.5, 50.0, 400.0}) {
                EXPECT_EQ(mapped.peak(ch, rt::Duration(from), rt::Duration(window)),
                          read.peak(ch, rt::Duration(from), rt::Duration(window)))
                    << ch << " at " << from;
                EXPECT_EQ(mappedPeaks.peak(ch, rt::Duration(from), rt::Duration(window)),
                          readPeaks.peak(ch, rt::Duration(from), rt::Duration(window)))
                    << ch << " at " << from;
            }
}

TEST_F(MappedWav, HandsBackWhatWasPlayedAndReadsItAgainWhenTouched) {
    const tob::PcmClip clip = tob::mapWav(path("long.wav"));
    if (!clip.file) GTEST_SKIP() << "files are not mapped here";
    long sum = 0;
    // Reading each sample is what brings the file's pages into memory.
    for (std::size_t i = 0; i < clip.sampleCount(); ++i) sum += clip.data()[i];
    const std::size_t bytes = clip.sampleCount() * 2;
#ifdef __linux__
    EXPECT_GE(clip.file->residentBytes(), bytes) << "every sample was touched";
#endif
    // A stretch in the middle, on no page boundary, then everything (and past the end).
    clip.releaseFrames(1001, 90001);
#ifdef __linux__
    const std::size_t afterPart = clip.file->residentBytes();
    // 89000 frames of 4 bytes were handed back. At least 80000 frames' worth must be gone, give or
    // take two 4096-byte pages at the edges, so of 529200 bytes fewer than 217392 may remain.
    EXPECT_LT(afterPart, bytes - 80000 * 4 + 2 * 4096);
    EXPECT_GT(afterPart, bytes - 89000 * 4 - 2 * 4096) << "pages holding kept frames stay";
#endif
    // The end is 100 frames too far and has to be cut to the clip's length. Zero resident bytes
    // means that even the first page, which samples share with the headers, is given up.
    clip.releaseFrames(0, clip.frames() + 100);
#ifdef __linux__
    EXPECT_EQ(clip.file->residentBytes(), 0u);
#endif
    long again = 0;
    for (std::size_t i = 0; i < clip.sampleCount(); ++i) again += clip.data()[i];
    EXPECT_EQ(again, sum) << "released samples read the same again";
    EXPECT_EQ(std::vector<std::int16_t>(clip.data(), clip.data() + clip.sampleCount()), samples);
    clip.prefetchFrames(0, clip.frames());  // reading ahead maps nothing by itself
    clip.releaseFrames(5, 5);               // empty ranges are nothing
    // An end before its start counts as empty too, and must not turn into a huge length.
    clip.releaseFrames(9, 2);
}

TEST_F(MappedWav, RefusesWhatLoadWavRefusesAndNamesTheFile) {
    std::string good = wavBytes(samples, 44100);
    std::string badRate = good;
    // Offset 38: the RIFF header of 8, WAVE of 4, the list chunk of 14, the format chunk's header
    // of 8, then 4 for the format tag and channel count. The rate's fourth byte is already 0 for
    // 44100, so clearing three makes the rate 0.
    badRate[8 + 4 + 14 + 8 + 4] = 0;  // the rate's low bytes in the format chunk
    badRate[8 + 4 + 14 + 8 + 5] = 0;
    badRate[8 + 4 + 14 + 8 + 6] = 0;
    // The 30-byte file ends right after the format chunk's name, before its length. The truncated
    // one announces 10 bytes more samples than it has. The last two are a path never written and a
    // directory.
    const std::string cases[] = {
        write("empty.wav", ""),
        write("short.wav", good.substr(0, 30)),
        write("truncated.wav", good.substr(0, good.size() - 10)),
        write("noise.wav", std::string(5000, 'x')),
        write("rate.wav", badRate),
        path("missing.wav"),
        dir.string(),
    };
    for (const std::string& p : cases) {
        // A string left empty means the file was accepted. Since mapError must not be empty, the
        // final comparison also proves that loadWav refused the file, and in the same words.
        std::string readError, mapError;
        try {
            tob::loadWav(p);
        } catch (const tob::WavError& e) {
            readError = e.what();
        }
        try {
            tob::mapWav(p);
        } catch (const tob::WavError& e) {
            mapError = e.what();
        }
        EXPECT_FALSE(mapError.empty()) << p << " was accepted";
        EXPECT_NE(mapError.find(p), std::string::npos) << mapError;
        EXPECT_EQ(mapError, readError);
    }
}

}  // namespace
