// Real sound through SDL_mixer, on the dummy audio driver (no sound card needed),
// and the silent fallback when there is no device.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <SDL_mixer.h>

#include "frontend/mixer_sound.h"

namespace tob {
// Beside the type, where the test framework looks for it.
void PrintTo(MixerSoundSystem::Output o, std::ostream* os) {
    *os << (o == MixerSoundSystem::Output::Device ? "the sound device" : "silence");
}
}  // namespace tob

namespace {

namespace fs = std::filesystem;
using Output = tob::MixerSoundSystem::Output;
using namespace std::chrono_literals;

// Keeps the log lines in the order they were written, so a test can count them and index the ones
// added after a given moment.
struct Lines : tob::DebugLog {
    std::vector<std::string> all;
    void write(const std::string& line) override { all.push_back(line); }
};

// 16-bit stereo WAV: the left channel at `left` for the first half and silent after,
// the right channel at `right` throughout.
void writeWav(const fs::path& path, double ms, double left, double right, int rate = 22050) {
    // The product is truncated to whole frames: 120 ms at 22050 gives 2646 frames, 1000 ms gives
    // 22050. A frame is one sample for each side, so 4 bytes.
    const std::uint32_t frames = std::uint32_t(ms * rate / 1000);
    std::vector<std::int16_t> data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The half is counted in frames, so in the 1000 ms tone the left side goes silent at 500
        // ms. Tests that expect a left peak of 0 lean on that moment.
        const double l = i < frames / 2 ? left : 0;
        // A square wave, so the peak is the amplitude itself.
        const double sign = (i / 20) % 2 ? -1 : 1;
        // Left goes before right, the order a stereo WAV interleaves them. Scaling by 32767 keeps
        // an amplitude of 1 inside 16 bits on both signs; 0.25 becomes 8192 up and down.
        data.push_back(std::int16_t(std::lround(sign * l * 32767)));
        data.push_back(std::int16_t(std::lround(sign * right * 32767)));
    }
    std::ofstream out(path, std::ios::binary);
    // Numbers go out in the host's byte order, which is the order WAV wants on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(data.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes, so 36 of them plus
    // the samples are counted.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format block: 16 bytes long, plain PCM, two channels, the rate, bytes per second, bytes
    // per frame, bits per sample. The 4 in the last two sizes is two channels of two bytes, so a
    // change of sample format must change them together.
    u32(16);
    u16(1);
    u16(2);
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * 4));
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

// Each test runs once with the device and once silent, and must hold for both. A test makes its
// sound system as a local, so the system is gone before TearDown removes the files and before the
// paths and the log are destroyed. Tests that pass a clock move `now` by hand, in milliseconds;
// the others run on real time.
class MixerSoundTest : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        // The last argument 0 leaves a driver already chosen in the environment as it is. This has
        // to come before a sound system is made, since SDL reads the variable when audio is
        // opened.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The process id keeps test processes running side by side from writing to, or removing,
        // each other's files.
        dir = fs::temp_directory_path() / ("tob-front-sounds-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sounds");
        writeWav(dir / "sounds" / "tone.wav", 1000, 0.5, 0.25);
        writeWav(dir / "sounds" / "blip.wav", 120, 0.8, 0.8);
        writeWav(dir / "sounds" / "long.wav", 4000, 0.3, 0.3);
        // Sounds are found as "sounds/<name>.wav" under this root, so play("tone") reads the file
        // written above.
        paths.roots = {dir.string()};
    }
    void TearDown() override { fs::remove_all(dir); }

    // Pumps for up to `ms` of real time, until done() holds.
    static bool pumpUntil(tob::MixerSoundSystem& sys, double ms, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
        while (std::chrono::steady_clock::now() < end) {
            sys.pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more pump after the limit, so that a sleep that overran does not hide an end that is
        // already due.
        sys.pump();
        return done();
    }

    fs::path dir;
    rt::ContentPaths paths;
    Lines log;
};

TEST_P(MixerSoundTest, OpensTheDeviceUnderTheDummyDriverOrStaysSilent) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    EXPECT_EQ(sys.hasDevice(), GetParam() == Output::Device) << (log.all.empty() ? "" : log.all.front());
}

TEST_P(MixerSoundTest, PositionAndPeaksFollowTheClockFromTheStartOffset) {
    double now = 0;
    // The clock is read through a reference to `now`, so `now` is declared first and outlives the
    // system.
    tob::MixerSoundSystem sys(paths, log, GetParam(), [&] { return now; });
    auto ch = sys.play("tone", 200ms);
    ASSERT_NE(ch, nullptr);
    EXPECT_TRUE(ch->playing());
    // The start offset counts as position: 200 at clock 0, then 300 at clock 100. No pump is
    // needed in between, as the position is worked out when asked for.
    EXPECT_DOUBLE_EQ(ch->position().count(), 200);
    now = 100;
    EXPECT_DOUBLE_EQ(ch->position().count(), 300);
    EXPECT_NEAR(ch->leftPeak(), 0.5, 0.01);
    EXPECT_NEAR(ch->rightPeak(), 0.25, 0.01);
    ch->setVolume(0.5);
    EXPECT_DOUBLE_EQ(ch->volume(), 0.5);
    // Peaks are those of the file times the volume: 0.5 * 0.5 on the left, 0.25 * 0.5 on the
    // right.
    EXPECT_NEAR(ch->leftPeak(), 0.25, 0.01);
    EXPECT_NEAR(ch->rightPeak(), 0.125, 0.01);
    now = 500;  // position 700: the left half has ended
    EXPECT_NEAR(ch->leftPeak(), 0, 1e-9);
    EXPECT_NEAR(ch->rightPeak(), 0.125, 0.01);
    // A volume above 1 is held to 1, not refused.
    ch->setVolume(7);
    EXPECT_DOUBLE_EQ(ch->volume(), 1);
    ch->stop();
    EXPECT_FALSE(ch->playing());
    EXPECT_DOUBLE_EQ(ch->position().count(), 700);
    EXPECT_EQ(ch->leftPeak(), 0);
    EXPECT_EQ(ch->rightPeak(), 0);
    now = 600;
    EXPECT_DOUBLE_EQ(ch->position().count(), 700) << "a stopped channel stays where it stopped";
}

// What a level meter foresees: the peaks a playback will give further on are those it
// gives when it gets there; stopped, it foresees nothing.
TEST_P(MixerSoundTest, PeaksAheadAreThoseThePlaybackGivesWhenItGetsThere) {
    double now = 0;
    tob::MixerSoundSystem sys(paths, log, GetParam(), [&] { return now; });
    auto ch = sys.play("tone", 200ms);
    ASSERT_NE(ch, nullptr);
    ch->setVolume(0.5);
    EXPECT_DOUBLE_EQ(ch->remaining().count(), 800);
    // From position 200 these reach 200, 350, 490, 520 and 800. The pair 490 and 520 lies close on
    // either side of the 500 ms where the left half ends, so a forecast that is slightly off in
    // time shows up.
    for (const double ahead : {0.0, 150.0, 290.0, 320.0, 600.0}) {
        SCOPED_TRACE(ahead);
        const std::array<double, 2> foreseen = ch->peaksAhead(rt::Duration(ahead));
        now = ahead;
        EXPECT_DOUBLE_EQ(foreseen[0], ch->leftPeak());
        EXPECT_DOUBLE_EQ(foreseen[1], ch->rightPeak());
        // Back to the start, so that the next forecast is again made from position 200.
        now = 0;
    }
    EXPECT_NEAR(ch->peaksAhead(150ms)[0], 0.25, 0.01);
    EXPECT_NEAR(ch->peaksAhead(400ms)[0], 0, 1e-9) << "the left half is over by then";
    now = 300;
    // 1000 ms of sound, less the 200 of the offset and the 300 that have passed.
    EXPECT_DOUBLE_EQ(ch->remaining().count(), 500);
    ch->stop();
    EXPECT_EQ(ch->peaksAhead(100ms), (std::array<double, 2>{0, 0}));
    EXPECT_EQ(ch->remaining().count(), 0);
}

// Sounds asked to be readied wait for a quiet turn, one a turn, first asked first; one
// already played, or asked for twice, is readied once.
TEST_P(MixerSoundTest, PreparedSoundsAreReadiedOneAQuietTurnAtATime) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    sys.play("blip", {});
    // The bytes held serve as the measure of reading: they grow when a sound is read in and stay
    // equal when a turn finds nothing to do.
    const size_t played = sys.heldSoundBytes();
    sys.prepareLater("tone");
    sys.prepareLater("blip");
    sys.prepareLater("long");
    sys.prepareLater("tone");
    EXPECT_EQ(sys.heldSoundBytes(), played) << "nothing is read before a quiet turn";
    sys.readyOne();
    const size_t afterTone = sys.heldSoundBytes();
    EXPECT_GT(afterTone, played);
    // This one turn has to step over the blip and still read the long sound; a turn spent on the
    // blip alone would leave the count unchanged and fail.
    sys.readyOne();
    const size_t afterLong = sys.heldSoundBytes();
    EXPECT_GT(afterLong, afterTone) << "the blip, played already, was passed over";
    // The second request for the tone must not leave work behind, so this turn changes nothing.
    sys.readyOne();
    EXPECT_EQ(sys.heldSoundBytes(), afterLong) << "nothing more to ready";
    auto ch = sys.play("tone", {});
    EXPECT_EQ(sys.heldSoundBytes(), afterLong) << "its first play reads nothing more";
    EXPECT_TRUE(ch->playing());
}

TEST_P(MixerSoundTest, CompletesThroughPumpOnTheMainThread) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    int completions = 0;
    const auto t0 = std::chrono::steady_clock::now();
    auto ch = sys.play("blip", {});
    // Setting the callback after play() is early enough, because an end is announced from pump()
    // and not from another thread.
    ch->onComplete = [&] { ++completions; };
    EXPECT_EQ(completions, 0) << "nothing completes before a pump";
    ASSERT_TRUE(pumpUntil(sys, 3000, [&] { return completions > 0; }));
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The blip lasts 120 ms; the bound is half of that, which leaves room for timing differences
    // while still catching an end announced at once.
    EXPECT_GE(took, 60) << "not before the sound could have played";
    EXPECT_FALSE(ch->playing());
    EXPECT_DOUBLE_EQ(ch->position().count(), 120);
    // Goes on pumping after the end to show that it is not announced a second time.
    pumpUntil(sys, 100, [] { return false; });
    EXPECT_EQ(completions, 1) << "once only";
    EXPECT_EQ(sys.playingCount(), 0u);
}

// The loop may sleep between events only while the sound has nothing to look at.
TEST_P(MixerSoundTest, TheSoundNeedsTheLoopOnlyWhileSomethingPlaysOrWaits) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    EXPECT_FALSE(sys.needsLooking()) << "nothing played yet";
    sys.prepareLater("tone");
    EXPECT_TRUE(sys.needsLooking()) << "a sound waits to be readied";
    sys.readyOne();
    EXPECT_FALSE(sys.needsLooking());
    bool done = false;
    auto ch = sys.play("blip", {});
    ch->onComplete = [&] { done = true; };
    EXPECT_TRUE(sys.needsLooking()) << "its end is looked for";
    ASSERT_TRUE(pumpUntil(sys, 3000, [&] { return done; }));
    // The callback may come before the system has nothing left to look at, so the quiet state is
    // given some time and not demanded straight away.
    EXPECT_TRUE(pumpUntil(sys, 500, [&] { return !sys.needsLooking(); })) << "quiet again once it has ended";
    sys.play("long", {})->stop();
    EXPECT_TRUE(pumpUntil(sys, 500, [&] { return !sys.needsLooking(); })) << "a stopped sound needs nothing either";
}

TEST_P(MixerSoundTest, StartOffsetShortensThePlayback) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    bool done = false;
    const auto t0 = std::chrono::steady_clock::now();
    // Leaves 100 ms of the 4000. The wait of 6000 ms outlasts the whole sound, so an ignored
    // offset fails on the time taken below and not on the wait.
    auto ch = sys.play("long", 3900ms);
    ch->onComplete = [&] { done = true; };
    ASSERT_TRUE(pumpUntil(sys, 6000, [&] { return done; }));
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 2000) << "the last 100 ms were played, not all four seconds";
}

TEST_P(MixerSoundTest, StoppedSoundsNeverComplete) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    int completions = 0;
    auto a = sys.play("blip", {});
    auto b = sys.play("blip", {});
    auto c = sys.play("blip", {});
    for (auto* ch : {&a, &b, &c}) (*ch)->onComplete = [&] { ++completions; };
    // One channel is stopped by itself and two through stopAll(), so both ways of stopping are
    // held to the same rule: no callback.
    a->stop();
    EXPECT_EQ(sys.playingCount(), 2u);
    sys.stopAll();
    EXPECT_FALSE(b->playing());
    EXPECT_FALSE(c->playing());
    EXPECT_EQ(sys.playingCount(), 0u);
    // More than three times the length of a blip, so a completion wrongly left pending would have
    // come due.
    pumpUntil(sys, 400, [] { return false; });
    EXPECT_EQ(completions, 0);
    // The channels are free again for new sounds.
    bool done = false;
    auto d = sys.play("blip", {});
    d->onComplete = [&] { done = true; };
    EXPECT_TRUE(pumpUntil(sys, 3000, [&] { return done; }));
}

TEST_P(MixerSoundTest, ASoundNobodyHoldsStillPlaysToItsEnd) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    bool done = false;
    // The returned pointer is gone at the end of this statement. The system itself has to keep the
    // channel, and the callback set on it, until the end is announced.
    sys.play("blip", {})->onComplete = [&] { done = true; };
    EXPECT_TRUE(pumpUntil(sys, 3000, [&] { return done; }));
}

TEST_P(MixerSoundTest, ManySoundsAtOnceAllComplete) {
    tob::MixerSoundSystem sys(paths, log, GetParam());
    int completions = 0;
    std::vector<std::shared_ptr<tob::SoundChannel>> held;
    for (int i = 0; i < 40; ++i) {
        held.push_back(sys.play("blip", {}));
        held.back()->onComplete = [&] { ++completions; };
    }
    // Forty blips one after another would take 4800 ms, so within 3000 ms they must overlap. The
    // count must reach 40 whether or not a sound found a free mixer channel.
    EXPECT_TRUE(pumpUntil(sys, 3000, [&] { return completions == 40; })) << completions;
}

TEST_P(MixerSoundTest, AStalledDeviceDoesNotHoldUpTheEnd) {
    // The clock runs far ahead of the device: the end comes from the clock after a grace period.
    double now = 0;
    tob::MixerSoundSystem sys(paths, log, GetParam(), [&] { return now; });
    int completions = 0;
    auto ch = sys.play("long", {});
    ch->onComplete = [&] { ++completions; };
    // 10 ms short of the end, so nothing may complete yet. At 6000 the clock is 2000 ms past the
    // end while the device has had hardly any real time to play, and the end must come all the
    // same.
    now = 3990;
    sys.pump();
    EXPECT_EQ(completions, 0);
    now = 6000;
    sys.pump();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(ch->playing());
    // The position stops at the length of the sound, though the clock has gone 2000 ms further.
    EXPECT_DOUBLE_EQ(ch->position().count(), 4000);
    pumpUntil(sys, 100, [] { return false; });
    EXPECT_EQ(completions, 1);
}

TEST_P(MixerSoundTest, MissingOrDamagedSoundPlaysSilentlyAndIsReported) {
    {
        std::ofstream bad(dir / "sounds" / "bad.wav", std::ios::binary);
        // Starts like a WAV but has neither a format nor a data block, so the file opens and then
        // fails to load.
        bad << "RIFF0000WAVEjunk";
    }
    double now = 0;
    tob::MixerSoundSystem sys(paths, log, GetParam(), [&] { return now; });
    // Counted after the system is made, so lines logged while opening the device do not upset the
    // indexes below.
    const size_t before = log.all.size();
    auto a = sys.play("nothing-here", {});
    auto b = sys.play("bad", {});
    sys.play("nothing-here", {});
    ASSERT_EQ(log.all.size(), before + 2) << "each file is reported once";
    EXPECT_NE(log.all[before].find("sounds/nothing-here.wav"), std::string::npos);
    EXPECT_NE(log.all[before + 1].find("bad.wav"), std::string::npos);
    EXPECT_TRUE(a->playing());
    EXPECT_EQ(a->leftPeak(), 0);
    bool done = false;
    a->onComplete = [&] { done = true; };
    // A sound that cannot be loaded lasts 500 ms: not over at 499, over at 500. Its callback still
    // comes, so game code waiting for the end is not left hanging.
    now = 499;
    sys.pump();
    EXPECT_FALSE(done);
    now = 500;
    sys.pump();
    EXPECT_TRUE(done);
}

TEST_P(MixerSoundTest, ALargeSoundPlaysFromItsFileAndHoldsOnlyWhatIsPlaying) {
    // Seven seconds in the device's own format: over a megabyte, read as it plays.
    writeWav(dir / "sounds" / "big.wav", 7000, 0.3, 0.6, 44100);
    double now = 0;
    tob::MixerSoundSystem sys(paths, log, GetParam(), [&] { return now; });
    auto ch = sys.play("big", 1000ms);
    ASSERT_NE(ch, nullptr);
    now = 100;
    sys.pump();
#ifdef __linux__
    EXPECT_LT(sys.heldSoundBytes(), size_t(400) << 10) << "about a second round the position, not 1.2 MB";
#endif
    EXPECT_DOUBLE_EQ(ch->position().count(), 1100);
    EXPECT_NEAR(ch->leftPeak(), 0.3, 0.01);
    EXPECT_NEAR(ch->rightPeak(), 0.6, 0.01);
    now = 4000;  // position 5000: the left half has ended
    sys.pump();
    EXPECT_EQ(ch->leftPeak(), 0);
    EXPECT_NEAR(ch->rightPeak(), 0.6, 0.01);
    ch->stop();
    EXPECT_DOUBLE_EQ(ch->position().count(), 5000);

    // From near its end it completes, once, and then nothing of it stays in memory.
    int completions = 0;
    auto last = sys.play("big", 6900ms);
    last->onComplete = [&] { ++completions; };
    // 6900 plus 150 is past the end at 7000. The clock then stands still while pumpUntil gives the
    // device real time to finish.
    now += 150;
    ASSERT_TRUE(pumpUntil(sys, 3000, [&] { return completions > 0; }));
    EXPECT_DOUBLE_EQ(last->position().count(), 7000);
    now += 1000;
    // Both channel pointers are still held here, so the sound's memory must be let go when
    // playback is over and not when the last pointer goes.
    pumpUntil(sys, 50, [] { return false; });
    EXPECT_EQ(completions, 1);
#ifdef __linux__
    EXPECT_EQ(sys.heldSoundBytes(), 0u);
#endif
}

// The device volume of the one mixer channel that plays now, or -1.
int deviceVolumeOfTheOnePlaying() {
    int found = -1, count = 0;
    for (int i = 0; i < tob::MixerSoundSystem::kChannels; ++i)
        if (Mix_Playing(i)) {
            found = Mix_Volume(i, -1);
            ++count;
        }
    return count == 1 ? found : -1;
}

TEST_P(MixerSoundTest, ASilencedGroupPlaysOnAtNoVolumeUntilSwitchedOnAgain) {
    if (GetParam() != Output::Device) GTEST_SKIP() << "silence has no device volume";
    writeWav(dir / "sounds" / "music.wav", 4000, 0.3, 0.3);
    tob::MixerSoundSystem sys(paths, log, GetParam());
    ASSERT_TRUE(sys.hasDevice());
    // Silenced before the sound starts, so the switch has to be remembered and applied to a
    // channel that did not exist yet.
    sys.setSilenced(tob::SoundGroup::Music, true);
    auto music = sys.play("music", {});
    EXPECT_EQ(deviceVolumeOfTheOnePlaying(), 0);
    music->setVolume(0.5);  // the game's volume is kept, the device stays silent
    EXPECT_DOUBLE_EQ(music->volume(), 0.5);
    EXPECT_EQ(deviceVolumeOfTheOnePlaying(), 0);
    EXPECT_TRUE(music->playing());
    sys.setSilenced(tob::SoundGroup::Music, false);
    // Switching on again brings back the 0.5 set during the silence, not the volume the sound
    // began with: half of MIX_MAX_VOLUME.
    EXPECT_EQ(deviceVolumeOfTheOnePlaying(), MIX_MAX_VOLUME / 2);
    sys.setSilenced(tob::SoundGroup::Cues, true);  // the other group leaves it as it is
    EXPECT_EQ(deviceVolumeOfTheOnePlaying(), MIX_MAX_VOLUME / 2);
    music->stop();
}

// The returned word becomes the end of each test's name, so one output can be picked with a
// filter. Test names may hold only letters, digits and underscores, hence not the wording of
// PrintTo.
INSTANTIATE_TEST_SUITE_P(Outputs, MixerSoundTest, ::testing::Values(Output::Device, Output::Silent),
                         [](const auto& paramInfo) { return paramInfo.param == Output::Device ? "Device" : "Silent"; });

}  // namespace
