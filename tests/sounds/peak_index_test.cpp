// The level meter's peak index answers every window exactly as scanning the clip's
// samples does: at block edges, at the clip's ends, on both channels, at full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/peak_index.h"
#include "platform/sound_file.h"

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kBlock = tob::PeakIndex::kBlockFrames;
constexpr std::size_t kRun = tob::PeakIndex::kRunBlocks * kBlock;  // frames in a run of blocks

// A quiet stereo clip of `frames` frames at 8000 Hz (8 frames a millisecond) with single loud
// samples on and around the edges of blocks and runs, so a window that takes one frame too
// many or too few at either end answers differently.
std::shared_ptr<const tob::PcmClip> spikyStereo(std::size_t frames) {
    auto clip = std::make_shared<tob::PcmClip>();
    clip->sampleRate = 8000;
    clip->channels = 2;
    clip->samples.resize(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        clip->samples[2 * f] = static_cast<std::int16_t>(int(f * 37 % 200) - 100);  // the quiet background
        clip->samples[2 * f + 1] = static_cast<std::int16_t>(int(f * 53 % 150) - 75);
    }
    const struct {
        std::size_t frame;
        int channel;
        int value;
    } spikes[] = {
        {0, 0, 9000},
        {kBlock - 1, 0, -12000},
        {kBlock, 0, 11000},
        {2 * kBlock + 1, 1, -20000},
        {5 * kBlock, 1, 25000},
        {7 * kBlock - 1, 0, 30000},
        {10 * kBlock + 5, 0, -32768},
        {frames - 1, 1, -32768},
        {frames - 2, 0, 32767},
        {frames / 2, 1, 32767},
        {frames / 2 + 1, 0, -31000},
        {kRun - 1, 1, 26000},
        {kRun, 0, 27000},
        {2 * kRun + kBlock, 1, -28000},
        {3 * kRun - 1, 0, -29000},
    };
    for (const auto& s : spikes)
        if (s.frame < frames) clip->samples[2 * s.frame + std::size_t(s.channel)] = static_cast<std::int16_t>(s.value);
    return clip;
}

void expectSameAsScan(const tob::PeakIndex& index, int channel, double fromMs, double windowMs) {
    const double scanned = index.clip().peak(channel, rt::Duration(fromMs), rt::Duration(windowMs));
    // Exactly equal: the meter's bars must not move by a step.
    EXPECT_EQ(index.peak(channel, rt::Duration(fromMs), rt::Duration(windowMs)), scanned)
        << "channel " << channel << " from " << fromMs << " ms for " << windowMs << " ms";
    if (channel == 0 || channel == 1) {
        EXPECT_EQ(index.peaks(rt::Duration(fromMs), rt::Duration(windowMs))[std::size_t(channel)], scanned)
            << "both channels, channel " << channel << " from " << fromMs << " ms for " << windowMs << " ms";
    }
}

TEST(PeakIndex, AnswersAsTheSampleScanOverATableOfWindows) {
    const std::size_t frames = 3 * kRun + 5 * kBlock + 13;  // the last run and the last block are part ones
    const tob::PeakIndex index(spikyStereo(frames));
    const double clipMs = double(frames) / 8.0;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double from, window;
    } windows[] = {
        {0, 0.125},                           // the first frame alone
        {0, 50},                              // the meter's window from the start
        {-10, 10.1},                          // from before the start into the first frame
        {-10, 5},                             // wholly before the start
        {0, double(kBlock) / 8},              // exactly the first block
        {0.125, double(kBlock) / 8},          // one block shifted by a frame: the first spike out, the next in
        {double(kBlock - 1) / 8, 0.25},       // the two frames around the first block edge
        {double(kBlock) / 8, 0.001},          // a sliver holding only the edge frame
        {double(kBlock) / 8 - 0.001, 0.001},  // a sliver just before it: no frame
        {double(2 * kBlock + 1) / 8, double(3 * kBlock) / 8},
        {double(2 * kBlock + 2) / 8, double(3 * kBlock - 1) / 8},  // ends one frame before the spike at 5 blocks
        {double(2 * kBlock + 2) / 8, double(3 * kBlock) / 8 - 0.1},
        {3, 17.3},                                     // ragged ends, several whole blocks between
        {double(kRun) / 8, double(kRun) / 8},          // exactly the second run
        {double(kRun + 1) / 8, double(2 * kRun) / 8},  // two runs long, from a frame past a run's start
        {double(kRun - 1) / 8, double(kRun + 2) / 8},  // a frame before a run, through it and a frame on
        {double(kRun - kBlock) / 8, double(kRun + kBlock) / 8 - 0.3},
        {clipMs - 50, 50},       // the last 50 ms: the part block at the end
        {clipMs - 0.125, 50},    // the last frame and past the end
        {clipMs - 0.25, 0.125},  // the frame before the last
        {clipMs, 50},            // from the end: nothing
        {clipMs + 100, 50},      // past the end
        {-1e9, 2e9},             // the whole clip and more
        {0, clipMs},             // the whole clip exactly
        {12.5, 0},               // no width
        {12.5, -4},              // negative width
        {std::nan(""), 50},      // not a number
        {0, std::nan("")},
        {inf, 50},
        {-inf, inf},
    };
    for (int channel = -1; channel <= 2; ++channel)
        for (const auto& w : windows) expectSameAsScan(index, channel, w.from, w.window);
    // Both full-scale samples are found, from the index's blocks and from its exact ends.
    EXPECT_EQ(index.peak(0, 0ms, rt::Duration(clipMs)), 1.0);
    EXPECT_EQ(index.peak(1, rt::Duration(clipMs - 0.125), 1ms), 1.0);
}

TEST(PeakIndex, AnswersAsTheSampleScanForEveryStartAndManySizes) {
    const std::size_t frames = 3 * kRun + 5 * kBlock + 7;
    const tob::PeakIndex index(spikyStereo(frames));
    for (int channel = 0; channel < 2; ++channel)
        for (std::size_t first = 0; first <= frames; ++first)
            for (std::size_t size : {std::size_t{1}, std::size_t{2}, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - 1,
                                     2 * kBlock, 3 * kBlock + 2, kRun - 1, kRun, kRun + 1, 2 * kRun + kBlock + 3})
                // Frame-aligned windows and windows a little off the frames at both ends.
                for (double nudge : {0.0, 0.01, -0.01})
                    expectSameAsScan(index, channel, (double(first) + nudge) / 8, double(size) / 8);
}

TEST(PeakIndex, MonoAnswersTheSameOnBothSides) {
    auto clip = std::make_shared<tob::PcmClip>();
    clip->sampleRate = 1000;
    clip->channels = 1;
    for (int i = 0; i < 300; ++i)
        clip->samples.push_back(static_cast<std::int16_t>(i == 77 ? -32768 : (i * 91) % 3000));
    const tob::PeakIndex index(clip);
    for (double from : {0.0, 33.0, 70.5, 76.0, 77.0, 78.0, 250.0})
        for (double window : {1.0, 5.0, 50.0}) {
            expectSameAsScan(index, 0, from, window);
            EXPECT_EQ(index.peak(1, rt::Duration(from), rt::Duration(window)),
                      index.peak(0, rt::Duration(from), rt::Duration(window)));
        }
}

TEST(PeakIndex, AClipWithoutSamplesIsSilent) {
    const tob::PeakIndex none(std::make_shared<tob::PcmClip>());
    EXPECT_EQ(none.peak(0, 0ms, 50ms), 0.0);
    EXPECT_EQ(none.peak(1, 0ms, 50ms), 0.0);
    const tob::PeakIndex missing(nullptr);
    EXPECT_EQ(missing.peak(0, 0ms, 50ms), 0.0);
}

// The music the meter follows, at every display frame of one play: the windows the title
// screen asks for.
TEST(PeakIndex, AnswersAsTheSampleScanOnTheGamesMusicAtEveryDisplayFrame) {
    auto music = std::make_shared<const tob::PcmClip>(
        tob::loadSoundFile(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/sounds/music.wav"));
    const tob::PeakIndex index(music);
    const double lengthMs = music->durationMs();
    ASSERT_GT(lengthMs, 1000);
    int checked = 0;
    for (double t = 0; t < lengthMs + 100; t += 1000.0 / 60, ++checked)
        for (int channel = 0; channel < 2; ++channel) expectSameAsScan(index, channel, t, 50);
    EXPECT_GT(checked, 60 * 30);
    // The index is small beside the samples it indexes.
    EXPECT_LT(index.bytes(), music->sampleCount() * sizeof(std::int16_t) / 8);
}

}  // namespace
