// A sound decoded as it plays: its length at once, silence where it is not decoded yet,
// and once all in, the same samples and the same peaks as the sound decoded whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ogg_stream.h"
#include "platform/peak_index.h"
#include "platform/sound_file.h"

using namespace std::chrono_literals;

namespace {

TEST(OggStream, FillsInToTheSoundDecodedWholeWithTheSamePeaks) {
#ifndef TOBRENNA_OGG_FIXTURE
    GTEST_SKIP() << "oggenc is not installed";
#else
    std::ifstream file(TOBRENNA_OGG_FIXTURE, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const tob::PcmClip whole = tob::parseOggVorbis(bytes, "winds.ogg");
    const auto wholeClip = std::make_shared<const tob::PcmClip>(whole);
    const tob::PeakIndex wholePeaks(wholeClip);

    tob::OggStream stream(bytes, "winds.ogg");
    const tob::PcmClip& clip = *stream.clip();
    // The length, on which the game's timing rests, is known before anything is decoded.
    ASSERT_EQ(clip.frames(), whole.frames());
    EXPECT_EQ(clip.sampleRate, whole.sampleRate);
    EXPECT_EQ(clip.channels, whole.channels);
    const std::int16_t* samplesAtStart = clip.data();
    auto peaks = std::make_shared<tob::PeakIndex>(stream.clip(), 0);

    // A second in: that second is the sound's own, the rest still silent, and so are the peaks.
    const std::size_t second = std::size_t(clip.sampleRate);
    stream.decodeTo(second);
    peaks->refresh(0, stream.decodedFrames());
    ASSERT_GE(stream.decodedFrames(), second);
    ASSERT_LT(stream.decodedFrames(), clip.frames());
    const std::size_t in = stream.decodedFrames() * std::size_t(clip.channels);
    EXPECT_TRUE(std::equal(clip.samples.begin(), clip.samples.begin() + std::ptrdiff_t(in), whole.samples.begin()));
    EXPECT_TRUE(std::all_of(clip.samples.begin() + std::ptrdiff_t(in), clip.samples.end(), [](auto s) { return s == 0; }));
    EXPECT_EQ(peaks->peaks(200ms, 50ms), wholePeaks.peaks(200ms, 50ms));
    EXPECT_EQ(peaks->peaks(rt::Duration(clip.durationMs() - 100), 50ms), (std::array<double, 2>{0, 0}));

    // The rest step by step, the peaks told of each step.
    while (!stream.done()) {
        const std::size_t before = stream.decodedFrames();
        stream.decodeSome();
        peaks->refresh(before, stream.decodedFrames());
    }
    EXPECT_EQ(stream.decodedFrames(), whole.frames());
    EXPECT_EQ(clip.samples, whole.samples);
    EXPECT_EQ(clip.data(), samplesAtStart) << "the samples moved while the sound was playing from them";
    for (double at = 0; at < whole.durationMs(); at += 37)
        EXPECT_EQ(peaks->peaks(rt::Duration(at), 50ms), wholePeaks.peaks(rt::Duration(at), 50ms)) << at;
#endif
}

TEST(OggStream, RefusesWhatIsNotOggVorbisNamingTheFile) {
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {'O', 'g', 'g', 'S', 0, 2, 0, 0},  // a page header cut short
        std::vector<unsigned char>(4096, 0x55),
    };
    for (const auto& bytes : bad) {
        try {
            tob::OggStream stream(bytes, "sounds/broken.ogg");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const tob::WavError& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/broken.ogg"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
