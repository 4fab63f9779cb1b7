// The Ogg Vorbis reader (the browser's sounds): the same sound as the WAV it was made
// from, sample for sample in length and close in its peaks, and damaged files refused
// with a message that names them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound_file.h"

using namespace std::chrono_literals;

namespace {

TEST(OggReader, DecodesTheSameSoundAsItsWav) {
#ifndef TOBRENNA_OGG_FIXTURE
    GTEST_SKIP() << "oggenc is not installed";
#else
    const tob::PcmClip wav = tob::loadSoundFile(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/sounds/winds.wav");
    const tob::PcmClip ogg = tob::loadSoundFile(TOBRENNA_OGG_FIXTURE);
    EXPECT_EQ(ogg.sampleRate, wav.sampleRate);
    EXPECT_EQ(ogg.channels, wav.channels);
    // The game's timing rests on the length: it must be exact.
    EXPECT_EQ(ogg.frames(), wav.frames());
    EXPECT_DOUBLE_EQ(ogg.durationMs(), wav.durationMs());
    // Peaks drive the music player's meter: close enough to look the same.
    double largestGap = 0;
    for (double at = 0; at < wav.durationMs(); at += 50)
        for (int ch : {0, 1})
            largestGap = std::max(
                largestGap, std::abs(ogg.peak(ch, rt::Duration(at), 50ms) - wav.peak(ch, rt::Duration(at), 50ms)));
    EXPECT_LT(largestGap, 0.1);
#endif
}

TEST(OggReader, RefusesWhatIsNotOggVorbisNamingTheFile) {
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {'O', 'g', 'g', 'S', 0, 2, 0, 0},  // a page header cut short
        std::vector<unsigned char>(4096, 0x55),
    };
    for (const auto& bytes : bad) {
        try {
            tob::parseOggVorbis(bytes, "sounds/broken.ogg");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const tob::WavError& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/broken.ogg"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(tob::loadSoundFile("/nonexistent/sound.ogg"), tob::WavError);
}

}  // namespace
