// The end of the game's mix: one sound passes at its own level, overlapping sounds are
// brought under the ceiling instead of being cut flat, and the worst overlaps the game
// can make, mixed from the built sounds the way SDL_mixer mixes the playing channels
// (and, as a process, played through the sound system onto SDL's disk driver), never
// clip.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "frontend/mix_limiter.h"
#include "frontend/mixer_sound.h"
#include "platform/wav_file.h"

namespace {

namespace fs = std::filesystem;
using tob::MixLimiter;
constexpr int kRate = 44100;
constexpr int kTop = 32767;

std::vector<std::int16_t> stereoSine(double hz, double amplitude, double ms) {
    std::vector<std::int16_t> out;
    const auto frames = std::size_t(ms * kRate / 1000);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = std::int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kRate)));
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

int peakOf(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

// Samples at either end of the 16-bit range: the mark of a clipped mix.
std::size_t clippedIn(const std::vector<std::int16_t>& s) {
    return std::size_t(std::count_if(s.begin(), s.end(), [](std::int16_t v) { return v >= kTop || v <= -kTop; }));
}

TEST(MixLimiter, OneSoundPassesAtItsOwnLevelJustLater) {
    MixLimiter limiter(2, kRate);
    // A sound at its highest as loud as a cue ever is: the limiter has nothing to do.
    const std::vector<std::int16_t> in = stereoSine(440, 0.44 * kTop / MixLimiter::kMakeUp, 200);
    std::vector<std::int16_t> out = in;
    limiter.process(out.data(), out.size() / 2);
    const std::size_t delay = limiter.delayFrames() * 2;
    EXPECT_LE(limiter.delayFrames(), std::size_t(kRate * 3 / 1000)) << "a few milliseconds late at most";
    for (std::size_t i = 0; i < delay; ++i) ASSERT_EQ(out[i], 0) << i;
    for (std::size_t i = delay; i < out.size(); ++i) ASSERT_EQ(out[i], MixLimiter::kMakeUp * in[i - delay]) << i;
    EXPECT_EQ(limiter.lastGain(), 1.0);
}

TEST(MixLimiter, CrestsStayUnderTheCeilingWithoutFlatTopsAndTheGainComesBack) {
    // 100 ms that would go 12 dB over full scale once made up, then a quiet tone.
    std::vector<std::int16_t> in = stereoSine(1000, kTop, 100);
    const std::vector<std::int16_t> quiet = stereoSine(1000, 0.2 * kTop / MixLimiter::kMakeUp, 600);
    in.insert(in.end(), quiet.begin(), quiet.end());
    // The audio thread hands over blocks of any size: the result does not depend on them.
    std::vector<std::int16_t> whole = in, blocks = in;
    MixLimiter a(2, kRate), b(2, kRate);
    a.process(whole.data(), whole.size() / 2);
    for (std::size_t f = 0, size = 1; f < blocks.size() / 2; f += size, size = size * 3 % 1031 + 1)
        b.process(blocks.data() + 2 * f, std::min(size, blocks.size() / 2 - f));
    EXPECT_EQ(whole, blocks);

    EXPECT_LE(peakOf(whole), int(std::ceil(MixLimiter::kCeiling * kTop)));
    EXPECT_EQ(clippedIn(whole), 0u);
    // Each crest of the loud tone stays a rounded crest: never two equal samples at its top.
    std::size_t flat = 0;
    for (std::size_t i = 4; i + 2 < whole.size(); i += 2)
        if (whole[i] == whole[i - 2] && std::abs(int(whole[i])) > kTop / 2 && whole[i] == whole[i + 2]) ++flat;
    EXPECT_EQ(flat, 0u);
    // 400 ms after the loud part the quiet tone is back at its own level.
    const std::size_t late = std::size_t(kRate * 0.5) * 2;
    EXPECT_NEAR(peakOf(whole, late), 0.2 * kTop, 0.01 * kTop);
    EXPECT_GT(a.lastGain(), 0.99);
}

// ---- The worst overlaps of the game's own sounds, mixed as SDL_mixer mixes them ----

const fs::path kSounds = fs::path(TOBRENNA_TEST_CONTENT_DIR) / "sounds";

// A built sound in the device's layout: 44.1 kHz, 16-bit, stereo (a mono sound on both sides).
std::vector<std::int16_t> deviceSamples(const std::string& name) {
    const tob::PcmClip clip = tob::loadWav((kSounds / (name + ".wav")).string());
    std::vector<std::int16_t> out;
    for (std::size_t f = 0; f < clip.frames(); ++f)
        for (int c = 0; c < 2; ++c)
            out.push_back(clip.data()[f * std::size_t(clip.channels) + std::size_t(c % clip.channels)]);
    return out;
}

struct Play {
    std::string sound;
    double atMs;          // when it starts, into the mix
    double fromMs = 0;    // where in the sound it starts
    double volume = 1.0;  // the game's volume for it
};

// The mix of the plays over `ms`, in blocks of 1024 frames: each block starts silent and
// every playing channel is added in at its volume by SDL's own adder. With `limiter`, as the
// game mixes: each channel's samples made room for on their way in, the block limited
// after; without, as SDL_mixer alone would leave it.
struct Mixed {
    std::vector<std::int16_t> samples;
    std::size_t clippedInTheSum = 0;  // samples SDL's adder cut at full scale, before any limiter
};
Mixed mix(const std::vector<Play>& plays, double ms, MixLimiter* limiter) {
    const auto frames = std::size_t(ms * kRate / 1000);
    std::vector<std::int16_t> out(frames * 2, 0);
    std::size_t clippedInTheSum = 0;
    std::vector<std::vector<std::int16_t>> sounds;
    for (const Play& p : plays) sounds.push_back(deviceSamples(p.sound));
    constexpr std::size_t kBlock = 1024;
    std::vector<std::int16_t> part(kBlock * 2);
    for (std::size_t start = 0; start < frames; start += kBlock) {
        const std::size_t n = std::min(kBlock, frames - start);
        std::int16_t* block = out.data() + start * 2;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            const auto begin = std::ptrdiff_t(plays[i].atMs * kRate / 1000);
            const auto from = std::ptrdiff_t(plays[i].fromMs * kRate / 1000);
            std::fill(part.begin(), part.end(), 0);
            bool any = false;
            for (std::size_t f = 0; f < n; ++f) {
                const std::ptrdiff_t at = std::ptrdiff_t(start + f) - begin + from;
                if (std::ptrdiff_t(start + f) < begin || at < 0 || std::size_t(at) * 2 >= sounds[i].size()) continue;
                part[f * 2] = sounds[i][std::size_t(at) * 2];
                part[f * 2 + 1] = sounds[i][std::size_t(at) * 2 + 1];
                any = true;
            }
            if (!any) continue;
            if (limiter) tob::MixerSoundSystem::makeRoom(part.data(), n * 2);
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(block), reinterpret_cast<const Uint8*>(part.data()),
                               AUDIO_S16SYS, Uint32(n * 4), int(std::lround(plays[i].volume * MIX_MAX_VOLUME)));
        }
        clippedInTheSum +=
            std::size_t(std::count_if(block, block + n * 2, [](std::int16_t v) { return v >= kTop || v < -kTop; }));
        if (limiter) limiter->process(block, n);
    }
    return {out, clippedInTheSum};
}

// Where the music at full and the wind, both from their starts, are together the loudest.
double loudestMusicWithWindMs() {
    const auto music = deviceSamples("music"), wind = deviceSamples("winds");
    std::size_t at = 0;
    int loudest = 0;
    for (std::size_t i = 0; i < std::min(music.size(), wind.size()); ++i) {
        const int v = std::abs(int(music[i]) + int(wind[i]));
        if (v > loudest) loudest = v, at = i / 2;
    }
    return 1000.0 * double(at) / kRate;
}

struct Overlap {
    const char* what;
    std::vector<Play> plays;
    double ms;
};

std::vector<Overlap> worstOverlaps() {
    const double title = loudestMusicWithWindMs();
    return {
        {"three sticker peels 50 ms apart", {{"stickersound", 0}, {"stickersound", 50}, {"stickersound", 100}}, 500},
        // Stickers struck together by a hand start on the same sample and add up wave on wave.
        {"six peels struck at once",
         {{"stickersound", 0},
          {"stickersound", 0},
          {"stickersound", 0},
          {"stickersound", 0},
          {"stickersound", 0},
          {"stickersound", 0}},
         400},
        {"five peels 30 ms apart",
         {{"stickersound", 0}, {"stickersound", 30}, {"stickersound", 60}, {"stickersound", 90}, {"stickersound", 120}},
         500},
        {"the title: the music at full with the wind, round their loudest moment",
         {{"music", 0, title - 500}, {"winds", 0, title - 500}},
         1000},
        {"the title: the music and the wind from the start, and the play button's flourish",
         {{"music", 0}, {"winds", 0}, {"titlescreennext", 400}},
         9000},
        {"a right answer over the music with peels and the countdown's tick",
         {{"music", 0, 1000},
          {"gamebuttons", 0},
          {"stickersound", 20},
          {"stickersound", 70},
          {"timersound", 100},
          {"aaacorrect", 200},
          {"stickersound", 240},
          {"fivestars", 650}},
         2500},
    };
}

TEST(GameMix, TheWorstOverlapsTheGameCanMakeNeverClip) {
    for (const Overlap& o : worstOverlaps()) {
        MixLimiter limiter(2, kRate);
        const Mixed game = mix(o.plays, o.ms, &limiter);
        const std::vector<std::int16_t>& limited = game.samples;
        const std::vector<std::int16_t> bare = mix(o.plays, o.ms, nullptr).samples;
        std::printf("%s: %.2f dBFS, %zu clipped samples without the headroom and the limiter; %.2f dBFS with them\n",
                    o.what, 20 * std::log10(peakOf(bare) / 32768.0), clippedIn(bare),
                    20 * std::log10(peakOf(limited) / 32768.0));
        EXPECT_EQ(game.clippedInTheSum, 0u) << o.what << ": cut in the sum, before the limiter";
        EXPECT_EQ(clippedIn(limited), 0u) << o.what;
        EXPECT_LE(peakOf(limited), int(std::ceil(MixLimiter::kCeiling * kTop))) << o.what;
        // And it is the same mix, as loud: only the crests were touched.
        EXPECT_GT(peakOf(limited), 0.9 * std::min(peakOf(bare), int(MixLimiter::kCeiling * kTop))) << o.what;
    }
}

// The same through the sound system itself, on SDL's disk driver, in real time.
class DiskMix : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tob-disk-mix-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        paths.roots = {TOBRENNA_TEST_CONTENT_DIR};
    }
    void TearDown() override {
        if (savedDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(dir);
    }
    std::vector<std::int16_t> recorded() const {
        std::ifstream in(dir / "out.raw", std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::int16_t> s(bytes.size() / 2);
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
        return s;
    }
    struct Lines : tob::DebugLog {
        std::vector<std::string> all;
        void write(const std::string& line) override { all.push_back(line); }
    } log;
    fs::path dir;
    std::string savedDriver;
    rt::ContentPaths paths;
};

TEST_F(DiskMix, PeelsTogetherOrInQuickSuccessionAndTheTitleMusicWithTheWindNeverClip) {
    {
        tob::MixerSoundSystem sys(paths, log, tob::MixerSoundSystem::Output::Device);
        ASSERT_TRUE(sys.hasDevice()) << (log.all.empty() ? "" : log.all.front());
        sys.play("stickersound", {});  // alone first
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Started together, between two of the device's blocks: they start on the same sample.
        for (int i = 0; i < 6; ++i) sys.play("stickersound", {});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int i = 0; i < 3; ++i) {
            sys.play("stickersound", {});
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const double title = loudestMusicWithWindMs();
        sys.play("music", rt::Duration(title - 300));
        sys.play("winds", rt::Duration(title - 300));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        sys.stopAll();
    }
    const std::vector<std::int16_t> out = recorded();
    ASSERT_GT(out.size(), std::size_t(kRate));  // a second or more of sound
    // One peel alone comes out at its own level: the room made going in is made up after.
    const double alone = peakOf(out, 0, std::size_t(0.3 * kRate) * 2), own = peakOf(deviceSamples("stickersound"));
    EXPECT_NEAR(20 * std::log10(alone / own), 0.0, 0.5) << "dB against the peel's own peak";
    EXPECT_EQ(clippedIn(out), 0u);
    EXPECT_LE(peakOf(out), int(std::ceil(MixLimiter::kCeiling * kTop)));
    EXPECT_GT(peakOf(out), kTop / 2) << "the sounds were heard at their own level";
}

}  // namespace
