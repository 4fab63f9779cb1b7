// The WAV reader: decoding what the synthesizer writes, and refusing damaged or
// foreign files with a message that names the file and the problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/wav_file.h"

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, as RIFF stores its numbers. Each cast keeps the low 8 bits, so 22050
// (0x5622) becomes 0x22, 0x56.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
// Same byte order as put16, by shifting one byte further down on each turn: 16 is written as 0x10,
// 0, 0, 0.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Takes four characters whatever the string holds, so a tag must be at least that long. This is
// why "fmt " and "cue " carry a trailing space.
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

// The first `keep` bytes of `b` (all of it if shorter).
Bytes cut(const Bytes& b, std::size_t keep) {
    // The min keeps the end iterator inside `b`, so asking for more bytes than there are gives a
    // full copy.
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(keep, b.size())));
}

// A chunk before it is written out. `body` holds neither the header nor the pad byte, since riff()
// adds both.
struct Chunk {
    std::string tag;
    Bytes body;
    // Wider than the 32-bit field it replaces, so a size such as 0xFFFFFFF0 can be held and still
    // be told from the -1 that means "use the real size".
    std::int64_t sizeOverride = -1;  // written in place of the real size when >= 0
};

// Builds the 16-byte format body, by default valid 16-bit mono at 8000 Hz. The derived fields
// follow from the arguments, so a test that changes one argument still gets a chunk that agrees
// with itself, and the reader can only object to the value under test.
Chunk fmtChunk(std::uint16_t format = 1, std::uint16_t channels = 1, std::uint32_t rate = 8000,
               std::uint16_t bits = 16) {
    Bytes b;
    // Bytes in one frame: 2 channels of 16 bits give 2 * 16 / 8 = 4. With no channels it is 0.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    // Bytes per second: 22050 frames of 4 bytes give 88200.
    put32(b, rate * align);
    put16(b, align);
    put16(b, bits);
    return {"fmt ", b};
}

// Writes 16-bit samples whatever the format chunk says, so tests of other widths pick a count of
// values whose bytes fill whole frames at that width.
Chunk dataChunk(const std::vector<std::int16_t>& samples) {
    Bytes b;
    // The cast keeps the two's complement bits: -8192 becomes 0xE000 and is stored as 0x00, 0xE0.
    for (std::int16_t s : samples) put16(b, static_cast<std::uint16_t>(s));
    return {"data", b};
}

// A RIFF/WAVE file from chunks, padding odd chunks as the format requires.
Bytes riff(const std::vector<Chunk>& chunks) {
    // Everything after the RIFF size field is gathered first, because that field, written ahead of
    // it, must count it all, "WAVE" and pad bytes included.
    Bytes body;
    putTag(body, "WAVE");
    for (const Chunk& c : chunks) {
        putTag(body, c.tag.c_str());
        // An override changes only the number in the header. The body keeps its real length and
        // the outer RIFF size stays true, so the chunk's own claim is the single thing wrong.
        put32(body, c.sizeOverride >= 0 ? static_cast<std::uint32_t>(c.sizeOverride)
                                        : static_cast<std::uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // The pad byte is not counted in the chunk's size. A 5-byte body therefore takes 8 + 5 + 1
        // = 14 bytes in the file while its header says 5.
        if (c.body.size() % 2) body.push_back(0);
    }
    Bytes out;
    putTag(out, "RIFF");
    // For goodStereo() this is 4 for "WAVE", 24 for the format chunk and 20 for the data chunk:
    // 48, in a file of 56 bytes.
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Three frames, left and right interleaved. Both ends of the 16-bit range and zero are among them,
// so a slip in sign or byte order shows.
const std::vector<std::int16_t> kStereoFrames = {16384, -8192, -32768, 32767, 0, 4096};

// The valid file that the damage and truncation tests start from; each call builds a new one, so a
// test may change its copy freely.
Bytes goodStereo() { return riff({fmtChunk(1, 2, 22050), dataChunk(kStereoFrames)}); }

}  // namespace

// Uses different values for every sample, so swapped channels or a shifted start would fail the
// comparison.
TEST(WavReader, DecodesStereoSamplesInOrder) {
    const tob::PcmClip clip = tob::parseWav(goodStereo(), "fixture");
    EXPECT_EQ(clip.sampleRate, 22050);
    EXPECT_EQ(clip.channels, 2);
    // An ASSERT and not an EXPECT, because the loop below indexes the decoded samples by the
    // fixture's length.
    ASSERT_EQ(clip.samples.size(), kStereoFrames.size());
    for (std::size_t i = 0; i < kStereoFrames.size(); ++i)
        EXPECT_EQ(clip.samples[i], kStereoFrames[i]) << "sample " << i;
    // Six samples in two channels are three frames, about 0.136 ms at 22050 Hz.
    EXPECT_DOUBLE_EQ(clip.durationMs(), 3 * 1000.0 / 22050);
}

TEST(WavReader, SkipsUnknownAndOddSizedChunks) {
    const Bytes list = {'I', 'N', 'F', 'O', 'x'};  // odd length: followed by a pad byte
    // The unknown chunks stand both before and between the needed ones. If the pad byte after the
    // 5-byte LIST were not stepped over, the next header would be read one byte early and "fmt "
    // would not be recognised.
    const Bytes bytes =
        riff({{"LIST", list}, fmtChunk(1, 1, 8000), {"cue ", Bytes(12, 7)}, dataChunk({100, -100, 300})});
    const tob::PcmClip clip = tob::parseWav(bytes, "fixture");
    EXPECT_EQ(clip.channels, 1);
    ASSERT_EQ(clip.samples.size(), 3u);
    EXPECT_EQ(clip.samples[2], 300);
    // Samples are scaled by 32768, so 300 reads as about 0.0092.
    EXPECT_FLOAT_EQ(clip.sample(2), 300 / 32768.0f);
}

TEST(WavReader, AcceptsExtensiblePcmHeader) {
    // 0xFFFE is the WAVE code for "extensible": the real encoding stands in the extension, which
    // the following lines add to the 16 basic bytes.
    Chunk fmt = fmtChunk(0xFFFE, 2, 44100);
    put16(fmt.body, 22);  // extension size
    put16(fmt.body, 16);  // valid bits
    put32(fmt.body, 3);   // speaker mask
    put16(fmt.body, 1);   // sub-format: PCM
    // Fills the 16-byte sub-format field, bringing the body to 40 bytes. The fill is plain zeros,
    // so the reader has to accept the file on the two leading bytes of that field.
    fmt.body.insert(fmt.body.end(), 14, 0);
    const tob::PcmClip clip = tob::parseWav(riff({fmt, dataChunk({1, 2, 3, 4})}), "fixture");
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.frames(), 2u);
}

// One way to spoil a file. `what` labels failures and also becomes the test's name, `make` builds
// the bytes when the test runs, and `reasonContains` is a piece of the message that shows the file
// was refused for the intended reason.
struct Damage {
    const char* what;
    std::function<Bytes()> make;
    const char* reasonContains;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedWav : public testing::TestWithParam<Damage> {};

// Passes only when a WavError arrives whose text holds both the given file name and the expected
// reason. An exception of another type is not caught here, and GoogleTest reports it as a failure.
TEST_P(DamagedWav, IsRefusedWithAReason) {
    const Damage& d = GetParam();
    try {
        tob::parseWav(d.make(), "sounds/broken.wav");
        FAIL() << d.what << " was accepted";
    } catch (const tob::WavError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("sounds/broken.wav"), std::string::npos) << msg;
        EXPECT_NE(msg.find(d.reasonContains), std::string::npos) << msg;
    }
}

// Each entry aims at one fault and keeps the rest of the file consistent, so the message searched
// for belongs to that fault and not to a side effect of building it.
INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedWav,
                         testing::Values(Damage{"empty file", [] { return Bytes{}; }, "empty"},
                                         Damage{"truncated header", [] { return cut(goodStereo(), 10); }, "too short"},
                                         Damage{"cut off mid-data",
                                                [] {
                                                    const Bytes b = goodStereo();
                                                    // Leaves 53 of the 56 bytes: the RIFF header still
                                                    // announces 48 bytes after its first 8, but only 45
                                                    // follow.
                                                    return cut(b, b.size() - 3);
                                                },
                                                "truncated"},
                                         Damage{"not RIFF",
                                                [] {
                                                    Bytes b = goodStereo();
                                                    b[0] = 'X';
                                                    return b;
                                                },
                                                "RIFF"},
                                         Damage{"RIFF but not WAVE",
                                                [] {
                                                    Bytes b = goodStereo();
                                                    // Byte 8 is the first letter of "WAVE", after the
                                                    // 4-byte RIFF tag and the 4-byte size.
                                                    b[8] = 'A';
                                                    return b;
                                                },
                                                "type"},
                                         Damage{"data size past the end",
                                                [] {
                                                    Chunk d = dataChunk({1, 2});
                                                    // The body has 4 bytes and its header says 4000.
                                                    d.sizeOverride = 4000;
                                                    return riff({fmtChunk(), d});
                                                },
                                                "claims"},
                                         Damage{"chunk size near 4 GiB",
                                                [] {
                                                    Chunk d = dataChunk({1, 2});
                                                    // The data body begins at byte 44. Adding this size
                                                    // to 44 in 32 bits would wrap round to 28, which
                                                    // lies inside the file, so a bounds check must not
                                                    // be done that way.
                                                    d.sizeOverride = 0xFFFFFFF0;
                                                    return riff({fmtChunk(), d});
                                                },
                                                "claims"},
                                         Damage{"format chunk too short",
                                                [] {
                                                    Chunk f = fmtChunk();
                                                    // Ends two bytes into the byte-rate field. The
                                                    // chunk's header is written from the shortened body,
                                                    // so it honestly says 10, and only the missing
                                                    // fields are wrong.
                                                    f.body = cut(f.body, 10);
                                                    return riff({f, dataChunk({1})});
                                                },
                                                "too short"},
                                         Damage{"float samples",
                                                [] {
                                                    // Code 3 is floating point. The two 16-bit zeros
                                                    // make exactly one 32-bit frame, so the length gives
                                                    // no other ground for refusal.
                                                    return riff({fmtChunk(3, 1, 8000, 32), dataChunk({0, 0})});
                                                },
                                                "encoding"},
                                         Damage{"compressed (ADPCM)",
                                                [] {
                                                    return riff({fmtChunk(2), dataChunk({0})});
                                                },
                                                "encoding"},
                                         Damage{"8-bit samples",
                                                [] {
                                                    // The two bytes written for one value count as two
                                                    // 8-bit frames, again a whole number.
                                                    return riff({fmtChunk(1, 1, 8000, 8), dataChunk({0})});
                                                },
                                                "8 bits"},
                                         Damage{"24-bit samples",
                                                [] {
                                                    // Three 16-bit values are 6 bytes, or two frames of
                                                    // 3 bytes.
                                                    return riff({fmtChunk(1, 1, 8000, 24), dataChunk({0, 0, 0})});
                                                },
                                                "24 bits"},
                                         Damage{"six channels",
                                                [] {
                                                    return riff({fmtChunk(1, 6), dataChunk({0, 0, 0, 0, 0, 0})});
                                                },
                                                "channel"},
                                         Damage{"no channels",
                                                [] {
                                                    // The frame size comes out as 0 here, so the channel
                                                    // count has to be refused before anything is divided
                                                    // by it.
                                                    return riff({fmtChunk(1, 0), dataChunk({0})});
                                                },
                                                "channel"},
                                         Damage{"zero sample rate",
                                                [] {
                                                    return riff({fmtChunk(1, 1, 0), dataChunk({0})});
                                                },
                                                "sample rate"},
                                         Damage{"frame size wrong",
                                                [] {
                                                    Chunk f = fmtChunk(1, 2);
                                                    // Offset 12 is the low byte of the frame size, after
                                                    // format (2), channels (2), rate (4) and byte rate
                                                    // (4). Stereo at 16 bits needs 4 there.
                                                    f.body[12] = 2;
                                                    return riff({f, dataChunk({0, 0})});
                                                },
                                                "frame size"},
                                         Damage{"half a stereo frame",
                                                [] {
                                                    // Three samples are 6 bytes, one and a half frames
                                                    // of 4 bytes.
                                                    return riff({fmtChunk(1, 2), dataChunk({1, 2, 3})});
                                                },
                                                "whole number"},
                                         Damage{"no samples",
                                                [] {
                                                    // The data chunk is present but empty, which has a
                                                    // message of its own, apart from that for a file
                                                    // with no data chunk.
                                                    return riff({fmtChunk(), dataChunk({})});
                                                },
                                                "no samples"},
                                         Damage{"data before format",
                                                [] {
                                                    return riff({dataChunk({1, 2}), fmtChunk()});
                                                },
                                                "before the format"},
                                         Damage{"no data chunk", [] { return riff({fmtChunk()}); }, "no sample data"},
                                         Damage{"no format chunk",
                                                [] {
                                                    return riff({{"LIST", Bytes(4, 0)}});
                                                },
                                                "no format"},
                                         Damage{"two format chunks",
                                                [] {
                                                    return riff({fmtChunk(), fmtChunk(), dataChunk({1})});
                                                },
                                                "more than one"},
                                         Damage{"dangling chunk header",
                                                [] {
                                                    Bytes b = riff({fmtChunk()});
                                                    putTag(b, "JUNK");  // a chunk tag with no size after it
                                                    // Brings the RIFF size up to date after the added
                                                    // tag: the file is now 40 bytes, so the field
                                                    // becomes 32. One byte is enough because the size
                                                    // stays below 256. Left at 28, the size would be a
                                                    // second fault.
                                                    b[4] = static_cast<unsigned char>(b.size() - 8);
                                                    return b;
                                                },
                                                "damaged chunk header"}),
                         [](const testing::TestParamInfo<Damage>& param) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so "8-bit samples" becomes "8_bit_samples". The
                             // results must also differ from each other, so two entries may not
                             // have labels that turn into the same name.
                             std::string name;
                             for (const char* c = param.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(WavReader, EveryTruncationIsRefusedNotCrashed) {
    const Bytes good = goodStereo();
    // Takes in the empty file and cuts that fall exactly between chunks. At 36 bytes, for example,
    // the format chunk is whole and nothing of the data chunk remains. The full length is left
    // out, since that file is valid.
    for (std::size_t len = 0; len < good.size(); ++len) {
        EXPECT_THROW(tob::parseWav(cut(good, len), "cut"), tob::WavError) << "length " << len;
    }
}

TEST(WavReader, ScrambledBytesNeverEscapeAsAnythingButWavError) {
    // Flip bytes of a valid file at every position with a few patterns; each result either decodes to a
    // consistent clip or is refused with WavError (run under the sanitizers, this also checks the bounds).
    const Bytes good = riff({{"LIST", Bytes(5, 1)}, fmtChunk(1, 2, 8000), dataChunk(kStereoFrames)});
    for (std::size_t pos = 0; pos < good.size(); ++pos) {
        // The patterns flip the lowest bit, the highest bit and all bits. The LIST size byte 5
        // becomes 4, 133 and 250 in turn: a little short, and far too long in two ways.
        for (unsigned char pattern : {0x01, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[pos] ^= pattern;
            try {
                const tob::PcmClip clip = tob::parseWav(bad, "scrambled");
                // What a caller may rely on in any clip that was accepted. The channel count is
                // checked first, so the remainder on the next line cannot divide by zero.
                ASSERT_TRUE(clip.channels == 1 || clip.channels == 2);
                ASSERT_EQ(clip.samples.size() % static_cast<std::size_t>(clip.channels), 0u);
                ASSERT_GT(clip.sampleRate, 0);
            } catch (const tob::WavError&) {}
        }
    }
}

TEST(WavReader, LoadWavNamesAMissingFile) {
    const std::string path = (std::filesystem::temp_directory_path() / "tobrenna-no-such-sound.wav").string();
    // Clears a leftover file of that name. Removing a path that does not exist is not an error, so
    // this works on a first run too.
    std::filesystem::remove(path);
    try {
        tob::loadWav(path);
        FAIL() << "missing file was loaded";
    } catch (const tob::WavError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(WavReader, LoadWavReadsFromDiskAndRefusesADirectory) {
    const auto dir = std::filesystem::temp_directory_path() / "tobrenna-wav-reader-test";
    std::filesystem::create_directories(dir);
    const auto file = dir / "tiny.wav";
    const Bytes bytes = goodStereo();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before loadWav opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(tob::loadWav(file.string()).samples.size(), kStereoFrames.size());
    // A directory exists, so a check for existence alone would let it through; it has to end as a
    // WavError like other unreadable input.
    EXPECT_THROW(tob::loadWav(dir.string()), tob::WavError);
    std::filesystem::remove_all(dir);
}

// One 16-bit step on the -1..1 scale: how far a peak of the stored samples may be from the exact level.
constexpr double kStep = 1.0 / 32768.0;

// Rounds to the nearest 16-bit step and clamps, because +1.0 would give 32768, one more than a
// sample can hold. It becomes 32767, while -1.0 fits exactly as -32768.
std::vector<std::int16_t> toPcm(std::initializer_list<float> levels) {
    std::vector<std::int16_t> out;
    for (float v : levels)
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)));
    return out;
}

// Peak windows: a clip at 1000 Hz so one frame is one millisecond.
class ClipPeak : public testing::Test {
protected:
    // Interleaved, so the left side is 0.1, -0.5, 0.3, 0 and the right side is -0.9, 0.2, 0, 0.05.
    tob::PcmClip stereo{1000, 2, toPcm({0.1f, -0.9f, -0.5f, 0.2f, 0.3f, 0.0f, 0.0f, 0.05f})};
    tob::PcmClip mono{1000, 1, toPcm({0.2f, -0.7f, 0.4f})};
};

TEST_F(ClipPeak, CoversHalfOpenWindowsPerChannel) {
    struct Case {
        int channel;
        double from, window, expected;
    };
    // A frame counts when its start lies in [from, from + window). From 0.5 for 1 takes in the
    // start of frame 1 only and gives 0.5, while 1.2 for 0.5 holds no start and gives 0. Windows
    // reaching before or past the clip are cut to it, and an empty or negative window or a channel
    // that does not exist gives 0.
    const Case cases[] = {
        {0, 0, 4, 0.5},   {1, 0, 4, 0.9},   {0, 0, 1, 0.1},     {1, 1, 3, 0.2},    {0, 2, 2, 0.3},  {1, 2, 2, 0.05},
        {0, 0.5, 1, 0.5}, {0, 1, 0.5, 0.5}, {0, 1.2, 0.5, 0.0}, {0, -10, 11, 0.1}, {0, 4, 10, 0.0}, {1, -5, 2, 0.0},
        {0, 0, 0, 0.0},   {0, 0, -3, 0.0},  {2, 0, 4, 0.0},     {-1, 0, 4, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(stereo.peak(c.channel, rt::Duration(c.from), rt::Duration(c.window)), c.expected, kStep)
            << "channel " << c.channel << " from " << c.from << " for " << c.window;
}

TEST_F(ClipPeak, MonoAnswersTheSameForBothSides) {
    EXPECT_NEAR(mono.peak(0, 0ms, 3ms), 0.7, kStep);
    EXPECT_NEAR(mono.peak(1, 0ms, 3ms), 0.7, kStep);
    // The window runs past the 3 ms clip, so only the last frame counts.
    EXPECT_NEAR(mono.peak(1, 2ms, 5ms), 0.4, kStep);
    EXPECT_DOUBLE_EQ(mono.durationMs(), 3.0);
}

TEST(ClipPeakEmpty, DefaultClipIsSilentAndZeroLength) {
    const tob::PcmClip none;
    // An exact comparison: a duration worked out as 0 / 0 would be NaN and fail it.
    EXPECT_EQ(none.durationMs(), 0.0);
    EXPECT_EQ(none.peak(0, 0ms, 100ms), 0.0);
}

// The loudest 16-bit sample, -32768, is a full-scale peak; the peak of the stored samples equals
// the peak of the same sound held as floats within one step, over windows of every size.
TEST(ClipPeakSixteenBit, MatchesTheFloatPeaksWithinOneStep) {
    std::vector<std::int16_t> pcm;
    std::vector<float> asFloat;
    for (int i = 0; i < 4000; ++i) {  // a swelling, sign-flipping wave with both extremes in it
        // The factor (i % 97) / 96 swells from 0 to 1 over each 97 samples. The wave itself stays
        // within 20000, so the two planted extremes decide the peak of any window that holds them.
        const int v = i == 1234   ? -32768
                      : i == 2345 ? 32767
                                  : static_cast<int>(std::lround(20000.0 * std::sin(i * 0.37) * (i % 97) / 96.0));
        pcm.push_back(static_cast<std::int16_t>(v));
        asFloat.push_back(static_cast<float>(v) / 32768.0f);
    }
    const tob::PcmClip clip{8000, 2, pcm};
    // The reference answer: a plain scan of one channel over frames [first, last), taking every
    // second value of the interleaved floats.
    const auto floatPeak = [&](int ch, std::size_t first, std::size_t last) {
        float best = 0.0f;
        for (std::size_t f = first; f < last; ++f) best = std::max(best, std::fabs(asFloat[f * 2 + std::size_t(ch)]));
        return double{best};
    };
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t first : {0u, 7u, 600u, 1170u, 1990u})
            for (std::size_t frames : {1u, 8u, 100u, 2000u}) {
                // The 4000 samples are 2000 frames. Windows that would run over are shortened here
                // so that the reference scan stays in bounds.
                const std::size_t last = std::min<std::size_t>(first + frames, 2000);
                // Eighths are exact in binary, so frame 7 is 0.875 ms with no rounding and both
                // windows cover the same frames.
                const double fromMs = double(first) / 8.0;  // 8 frames a millisecond
                const double windowMs = double(last - first) / 8.0;
                EXPECT_NEAR(clip.peak(ch, rt::Duration(fromMs), rt::Duration(windowMs)), floatPeak(ch, first, last),
                            kStep)
                    << "channel " << ch << " frames " << first << ".." << last;
            }
    // The size of -32768 does not fit in 16 bits, so it has to be taken in a wider type to come
    // out as 1. The window is also longer than the 250 ms clip.
    EXPECT_DOUBLE_EQ(clip.peak(0, 0ms, 1000ms), 1.0);  // -32768 at frame 617
}
