// The sounds the synthesizer writes into the build's content folder: every file the
// game plays is there, decodes, has the right length and an unclipped, centred level,
// its bells end their notes without a step and the music loops without a seam (how
// loud each is to the ear is measured in sound_levels_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/wav_file.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

const fs::path kSounds = fs::path(TOBRENNA_TEST_CONTENT_DIR) / "sounds";

struct Expected {
    const char* file;
    double minMs, maxMs;
    bool stereo;  // must be stereo (music and ambience); cues may be either
};

const Expected kAllSounds[] = {
    {"gamebuttons.wav", 40, 120, false},      {"aaawrong.wav", 250, 600, false},
    {"aaacorrect.wav", 300, 800, false},      {"shutter.wav", 150, 350, false},
    {"timersound.wav", 30, 120, false},       {"stickersound.wav", 150, 400, false},
    {"titlescreennext.wav", 300, 900, false}, {"winds.wav", 6000, 12000, true},
    {"onestar.wav", 400, 900, false},         {"great.wav", 600, 1300, false},
    {"fivestars.wav", 900, 2000, false},      {"music.wav", 30000, 40000, true},
};

std::vector<float> channelOf(const tob::PcmClip& clip, int ch) {
    std::vector<float> out;
    out.reserve(clip.frames());
    for (std::size_t i = static_cast<std::size_t>(ch); i < clip.samples.size();
         i += static_cast<std::size_t>(clip.channels))
        out.push_back(clip.sample(i));
    return out;
}

void PrintTo(const Expected& e, std::ostream* os) { *os << e.file; }

// Longest run of identical consecutive samples at (or within 1% of) the channel's top level:
// the flat tops of a clipped waveform, even one scaled down afterwards.
std::size_t longestFlatTop(const std::vector<float>& s, float peak) {
    const float top = 0.99f * peak;
    std::size_t best = 0, run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < top) {
            run = 0;
            continue;
        }
        run = (run > 0 && s[i] == s[i - 1]) ? run + 1 : 1;
        best = std::max(best, run);
    }
    return best;
}

// How far the wave's bend in the millisecond round `at` stands out against the 10 ms on
// either side: the largest second difference there over the largest round it. A wave cut
// short makes a step, a spike in the second difference; a tone, a swell or a note's
// attack bends little more than what rings round it.
double stepAt(const std::vector<float>& s, std::size_t at) {
    constexpr std::size_t kHalfMs = 22, kAround = 441;
    auto bend = [&s](std::size_t i) { return std::fabs(s[i] - 2.0f * s[i - 1] + s[i - 2]); };
    float inside = 0.0f, around = 8.0f / 32768.0f;  // a few steps of 16 bits: the floor of silence
    for (std::size_t i = at - kHalfMs; i < at + kHalfMs; ++i) inside = std::max(inside, bend(i));
    for (std::size_t i = at - kHalfMs - kAround; i < at - kHalfMs; ++i) around = std::max(around, bend(i));
    for (std::size_t i = at + kHalfMs; i < at + kHalfMs + kAround; ++i) around = std::max(around, bend(i));
    return inside / around;
}

struct Step {
    double ratio = 0;
    double ms = 0;
};

// The worst step anywhere in the channel, and where.
Step worstStep(const std::vector<float>& s) {
    Step worst;
    for (std::size_t at = 470; at + 470 < s.size(); at += 22) {
        const double r = stepAt(s, at);
        if (r > worst.ratio) worst = {r, 1000.0 * static_cast<double>(at) / 44100.0};
    }
    return worst;
}

class SoundFile : public testing::TestWithParam<Expected> {
protected:
    static tob::PcmClip load(const Expected& e) { return tob::loadWav((kSounds / e.file).string()); }
};

TEST_P(SoundFile, DecodesWithLengthAndLayoutInRange) {
    const Expected& e = GetParam();
    ASSERT_TRUE(fs::exists(kSounds / e.file)) << (kSounds / e.file);
    const tob::PcmClip clip = load(e);
    EXPECT_EQ(clip.sampleRate, 44100);
    if (e.stereo) {
        EXPECT_EQ(clip.channels, 2);
    } else {
        EXPECT_TRUE(clip.channels == 1 || clip.channels == 2);
    }
    EXPECT_GE(clip.durationMs(), e.minMs);
    EXPECT_LE(clip.durationMs(), e.maxMs);
}

TEST_P(SoundFile, LevelIsAudibleUnclippedAndCentred) {
    const tob::PcmClip clip = load(GetParam());
    for (int ch = 0; ch < clip.channels; ++ch) {
        const std::vector<float> s = channelOf(clip, ch);
        double sum = 0.0;
        float peak = 0.0f;
        for (float v : s) {
            sum += v;
            peak = std::max(peak, std::fabs(v));
        }
        SCOPED_TRACE("channel " + std::to_string(ch));
        EXPECT_LE(peak, 0.98f);
        EXPECT_LE(longestFlatTop(s, peak), 4u) << "flattened peaks: clipped before normalising";
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.005) << "DC offset";
    }
}

TEST_P(SoundFile, StartsAndEndsWithoutAClick) {
    const tob::PcmClip clip = load(GetParam());
    const std::size_t n = clip.frames();
    ASSERT_GT(n, 100u);
    for (int ch = 0; ch < clip.channels; ++ch) {
        const std::vector<float> s = channelOf(clip, ch);
        SCOPED_TRACE("channel " + std::to_string(ch));
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        // A fade, not a cut: the first and last few frames stay well below the sound's body.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LT(std::fabs(s[i]), 0.1f) << "frame " << i;
            EXPECT_LT(std::fabs(s[n - 1 - i]), 0.1f) << "frame " << n - 1 - i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Game, SoundFile, testing::ValuesIn(kAllSounds), [](const testing::TestParamInfo<Expected>& p) {
    std::string name = p.param.file;
    return name.substr(0, name.find('.'));
});

// The bells ring on under the notes after them: each note that ends before the sound does
// fades over its last milliseconds instead of stopping on a step.
TEST(Bells, EveryNoteEndsWithoutAStep) {
    for (const char* name : {"aaacorrect", "great", "titlescreennext", "onestar", "fivestars"}) {
        const tob::PcmClip clip = tob::loadWav((kSounds / (std::string(name) + ".wav")).string());
        for (int ch = 0; ch < clip.channels; ++ch) {
            const Step worst = worstStep(channelOf(clip, ch));
            EXPECT_LT(worst.ratio, 2.5) << name << ", channel " << ch << ": a step at " << worst.ms << " ms";
        }
    }
}

TEST(Music, IsALongStereoLoopWithDifferentSides) {
    const tob::PcmClip clip = tob::loadWav((kSounds / "music.wav").string());
    ASSERT_EQ(clip.channels, 2);
    ASSERT_GE(clip.durationMs(), 30000.0);
    // Peak series over quarter-second windows: the sides must not be copies of each other.
    int differing = 0, windows = 0;
    double leftLouder = 0, rightLouder = 0;
    for (double t = 0; t + 250 <= clip.durationMs(); t += 250, ++windows) {
        const double d = clip.peak(0, rt::Duration(t), 250ms) - clip.peak(1, rt::Duration(t), 250ms);
        if (std::fabs(d) > 0.03) ++differing;
        leftLouder = std::max(leftLouder, d);
        rightLouder = std::max(rightLouder, -d);
    }
    EXPECT_GE(differing, windows / 5) << differing << " of " << windows << " windows differ";
    EXPECT_GT(leftLouder + rightLouder, 0.1);
    // And it keeps playing: no stretch of two seconds falls silent.
    for (double t = 0; t + 2000 <= clip.durationMs(); t += 2000)
        EXPECT_GT(std::max(clip.peak(0, rt::Duration(t), 2000ms), clip.peak(1, rt::Duration(t), 2000ms)), 0.2)
            << "quiet at " << t << " ms";
}

TEST(Music, LoopsOnExactlySixtyFourBeatsFromAFullFirstDownbeat) {
    const tob::PcmClip clip = tob::loadWav((kSounds / "music.wav").string());
    // 105 beats a minute at 44.1 kHz: 25200 frames a beat.
    constexpr std::size_t kBeat = 25200, kBar = 4 * kBeat;
    ASSERT_EQ(clip.frames(), 64 * kBeat);
    // The kick of each downbeat over its first 2 ms: the loop's first is no softer than the rest.
    auto strike = [&clip](std::size_t bar) {
        const double ms = 1000.0 * static_cast<double>(bar * kBar) / clip.sampleRate;
        return std::max(clip.peak(0, rt::Duration(ms), 2ms), clip.peak(1, rt::Duration(ms), 2ms));
    };
    std::vector<double> others;
    for (std::size_t bar = 1; bar < 16; ++bar) others.push_back(strike(bar));
    std::sort(others.begin(), others.end());
    EXPECT_GE(strike(0), 0.85 * others[others.size() / 2]) << "the first downbeat against the median of the others";
    // And played round, the end runs into the first downbeat as each bar runs into the next.
    for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float> s = channelOf(clip, ch);
        std::vector<float> round(s.end() - 1000, s.end());
        round.insert(round.end(), s.begin(), s.begin() + 1000);
        double worstBar = 0;
        for (std::size_t bar = 1; bar < 16; ++bar) worstBar = std::max(worstBar, stepAt(s, bar * kBar));
        EXPECT_LE(stepAt(round, 1000), std::max(1.0, 1.25 * worstBar)) << "channel " << ch << ": the loop's join";
    }
}

TEST(Winds, SidesAreIndependentAir) {
    const tob::PcmClip clip = tob::loadWav((kSounds / "winds.wav").string());
    ASSERT_EQ(clip.channels, 2);
    const std::vector<float> l = channelOf(clip, 0), r = channelOf(clip, 1);
    std::size_t apart = 0;
    for (std::size_t i = 0; i < l.size(); ++i) apart += std::fabs(l[i] - r[i]) > 0.01f;
    EXPECT_GT(apart, l.size() / 4);
}

TEST(Ratings, GrowFromOneStarToFiveStars) {
    const double one = tob::loadWav((kSounds / "onestar.wav").string()).durationMs();
    const double three = tob::loadWav((kSounds / "great.wav").string()).durationMs();
    const double five = tob::loadWav((kSounds / "fivestars.wav").string()).durationMs();
    EXPECT_LT(one, three);
    EXPECT_LT(three, five);
}

std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Synthesizer, WritesTheSameBytesEveryRun) {
    // The noise-based sounds are the ones a stray seed would change.
    const fs::path out = fs::path(TOBRENNA_TEST_CONTENT_DIR).parent_path() / "sound-tests-rerun";
    fs::remove_all(out);
    const std::string command = std::string("\"") + TOBRENNA_SYNTH_EXE + "\" \"" + out.string() +
                                "\" stickersound.wav winds.wav shutter.wav > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"stickersound.wav", "winds.wav", "shutter.wav"}) {
        const std::vector<char> again = bytesOf(out / "sounds" / name);
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == bytesOf(kSounds / name)) << name << " differs between runs";
    }
    fs::remove_all(out);
}

TEST(Synthesizer, RefusesAnUnknownSoundName) {
    const fs::path out = fs::path(TOBRENNA_TEST_CONTENT_DIR).parent_path() / "sound-tests-unknown";
    const std::string command =
        std::string("\"") + TOBRENNA_SYNTH_EXE + "\" \"" + out.string() + "\" nosuchsound.wav > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    fs::remove_all(out);
}

}  // namespace
