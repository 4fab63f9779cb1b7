// Every built sound measured as the player hears it: its loudness (a mono cue on both
// speakers; a cue under a second by its loudest 400 ms, a longer sound integrated), its
// true peak and its energy above 12 kHz, against the level each kind of sound is given:
// the music under the speech-like cues, the wind under the music, the answers and ratings
// even with each other, the clicks, ticks and peels a little below them. The web
// version's Ogg Vorbis copies are measured the same way when TOBRENNA_WEB_SOUNDS names
// their folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "loudness.h"
#include "platform/sound_file.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;
namespace meter = synth::meter;

const fs::path kSounds = fs::path(TOBRENNA_TEST_CONTENT_DIR) / "sounds";

struct Target {
    const char* name;
    double minLufs, maxLufs;
    double maxShareAbove12k;  // of the energy; 1 where the sound's brightness is free
};

const Target kTargets[] = {
    // Feedback: the answers, the play button's flourish and the ratings.
    {"aaawrong", -18, -16, 1},
    {"aaacorrect", -18, -16, 1},
    {"titlescreennext", -18, -16, 1},
    {"onestar", -18, -16, 1},
    {"great", -18, -16, 1},
    {"fivestars", -18, -16, 1},
    // Clicks, ticks and peels: heard often, kept below the feedback.
    {"gamebuttons", -20, -18, 1},
    {"timersound", -20, -18, 1},
    // Noise made into a sound: the sticker peel, the most frequent cue of all (up to 28 a
    // question), and the restart's shutter, without hiss.
    {"shutter", -20, -18, 0.05},
    {"stickersound", -20, -18, 0.05},
    // The music player's track, and the title's wind under it.
    {"music", -22, -20, 1},
    {"winds", -25, -23, 1},
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

struct Measured {
    double lufs, truePeak, above12k;
};

meter::Lines linesOf(const tob::PcmClip& clip) {
    meter::Lines lines(std::size_t(clip.channels));
    for (auto& l : lines) l.reserve(clip.frames());
    for (std::size_t i = 0; i < clip.sampleCount(); ++i)
        lines[i % std::size_t(clip.channels)].push_back(clip.sample(i));
    return lines;
}

Measured measure(const tob::PcmClip& clip) {
    const meter::Lines played = meter::asPlayed(linesOf(clip));
    const bool shortCue = clip.durationMs() < 1000;
    return {
        shortCue ? meter::loudest400msLufs(played, clip.sampleRate) : meter::integratedLufs(played, clip.sampleRate),
        meter::truePeakDb(played, clip.sampleRate), meter::energyAbove(played, clip.sampleRate, 12000)};
}

// Each WAV measured once for all the tests.
const Measured& wavMeasure(const std::string& name) {
    static std::map<std::string, Measured> done;
    auto it = done.find(name);
    if (it == done.end()) it = done.emplace(name, measure(tob::loadWav((kSounds / (name + ".wav")).string()))).first;
    return it->second;
}

class SoundLevel : public testing::TestWithParam<Target> {};

TEST_P(SoundLevel, LoudnessPeakAndBrightnessAsPlayed) {
    const Target& t = GetParam();
    const Measured m = wavMeasure(t.name);
    std::printf("%-16s %6.1f LUFS  %5.1f dBTP  %6.2f %% above 12 kHz\n", t.name, m.lufs, m.truePeak, 100 * m.above12k);
    EXPECT_GE(m.lufs, t.minLufs);
    EXPECT_LE(m.lufs, t.maxLufs);
    EXPECT_LE(m.truePeak, -1.0) << "dBTP";
    EXPECT_LE(m.above12k, t.maxShareAbove12k);
}

INSTANTIATE_TEST_SUITE_P(Game, SoundLevel, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& p) { return std::string(p.param.name); });

TEST(SoundLevels, TheWrongAnswerIsNoLouderThanTheRightOne) {
    EXPECT_LE(wavMeasure("aaawrong").lufs, wavMeasure("aaacorrect").lufs);
}

TEST(SoundLevels, TheWindSitsUnderTheMusic) { EXPECT_LE(wavMeasure("winds").lufs, wavMeasure("music").lufs - 2.0); }

// The web version's copies: as loud as the WAVs they were made from, with room left
// under full scale for what the decoder puts back between the samples.
TEST(WebSounds, OggCopiesMatchTheirWavsAndKeepTheirHeadroom) {
    const char* dir = std::getenv("TOBRENNA_WEB_SOUNDS");
    if (!dir || !*dir) GTEST_SKIP() << "TOBRENNA_WEB_SOUNDS names no folder of Ogg Vorbis sounds";
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        const fs::path ogg = fs::path(dir) / (std::string(t.name) + ".ogg");
        ASSERT_TRUE(fs::exists(ogg)) << ogg;
        const Measured m = measure(tob::loadSoundFile(ogg.string()));
        std::printf("%-16s %6.1f LUFS  %5.1f dBTP (Ogg Vorbis)\n", t.name, m.lufs, m.truePeak);
        EXPECT_NEAR(m.lufs, wavMeasure(t.name).lufs, 0.5);
        EXPECT_LE(m.truePeak, -3.0) << "dBTP";
    }
}

}  // namespace
