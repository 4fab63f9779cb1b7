#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "widgets/widgets.h"

namespace tob {

namespace {

// The bars of the level meter: which channel each follows and how much it scales it.
struct Bar {
    int channel;  // 0 left, 1 right
    double multiplier;
};
constexpr Bar kBars[26] = {{0, 12}, {0, 10}, {0, 8},  {0, 7},  {0, 5},  {0, 3}, {0, 3},  {1, 5}, {0, 7},
                           {1, 8},  {0, 10}, {0, 12}, {0, 14}, {0, 10}, {0, 8}, {0, 6},  {0, 8}, {0, 12},
                           {0, 10}, {0, 8},  {0, 6},  {0, 4},  {0, 7},  {0, 9}, {0, 11}, {0, 13}};

// The children the player reads at every frame, found by name again only when the display
// tree has changed since: looking 26 bars up by name at every frame was most of the time a
// title frame took.
class FrameParts {
public:
    struct Found {
        rt::Clip* knob = nullptr;
        rt::Clip* equalizer = nullptr;
        std::array<rt::Clip*, std::size(kBars)> bars{};
    };
    // Whether what was found still holds: nothing in the player's tree changed since.
    bool current(const rt::Clip& player) const { return known_ && player.treeStamp() == generation_; }
    const Found& of(const rt::Clip& player) {
        const std::uint64_t now = player.treeStamp();
        if (known_ && now == generation_) return found_;
        found_ = {};
        found_.knob = player.find("volumeSlider.sliderKnob");
        found_.equalizer = player.child("_equalizer");
        if (found_.equalizer)
            for (std::size_t i = 0; i < found_.bars.size(); ++i)
                found_.bars[i] = found_.equalizer->child("_eq" + std::to_string(i + 1));
        known_ = true;
        generation_ = now;
        return found_;
    }

private:
    Found found_;
    bool known_ = false;
    std::uint64_t generation_ = 0;
};

// A bar's frame for a peak: the whole number nearest to the peak times its multiplier (a
// half goes up); 0 on its first frame, and values past its last frame on its last.
int barFrame(const rt::Clip& bar, const Bar& b, const std::array<double, 2>& peaks) {
    const int n = int(std::floor(peaks[std::size_t(b.channel)] * b.multiplier + 0.5));
    return std::clamp(n, 1, bar.totalFrames());
}

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kFrameMs = 1000.0 / rt::kDisplayFps;
// How far ahead the meter looks for its next change, in display frames: no further than
// the part of a sound decoded as it plays is sure to be in.
constexpr int kLookAheadFrames = 15;
// A sound clock that has not moved for this long stands still (a page's audio before the
// first touch lets it play): the meter looks again this much later.
constexpr double kStandingMs = 250;

struct MusicPlayer : std::enable_shared_from_this<MusicPlayer> {
    rt::Clip* clip = nullptr;
    SoundSystem* system = nullptr;
    rt::EventLoop* loop = nullptr;
    // What the player shows is what is heard: with the music switched off in the sound
    // settings it plays on unheard, and the player shows it resting, dimmed and saying so.
    bool heardShown = true;
    bool AutoPlay = true;
    bool iPlaying = true;
    rt::Duration pausePosition{};
    Sound snd;
    std::shared_ptr<SoundChannel> channel;
    // The current channel as the stage's watch sees it, also after the player itself is gone.
    std::shared_ptr<std::weak_ptr<SoundChannel>> watched = std::make_shared<std::weak_ptr<SoundChannel>>();
    FrameParts parts;

    rt::Clip* button() const { return clip->child("play_btn"); }
    bool heard() const { return !(system && system->silenced(snd.asset())); }
    void showWhatIsHeard() {
        heardShown = heard();
        if (rt::Clip* b = button()) b->gotoAndStop(heardShown && iPlaying ? 2 : 1);
        clip->setAlpha(heardShown ? 1 : 0.55);
        clip->mouseChildren = heardShown;  // a switched-off player takes no taps nor drags
        if (rt::Clip* t = clip->child("trackName")) t->setVisible(heardShown);
        if (rt::Clip* t = clip->child("musicOff")) t->setVisible(!heardShown);
    }

    void listenForEnd() {
        if (!channel) return;
        std::weak_ptr<MusicPlayer> self = shared_from_this();
        channel->onComplete = [self] {
            if (auto me = self.lock()) me->onPlaybackComplete();
        };
    }
    void playFrom(rt::Duration from) {
        channel = snd.play(from);
        *watched = channel;
        iPlaying = true;
        if (rt::Clip* b = button()) b->gotoAndStop(heardShown ? 2 : 1);
        listenForEnd();
    }
    void playSound() {
        if (!iPlaying) {
            playFrom(pausePosition);
        } else {
            pausePosition = channel ? channel->position() : rt::Duration{};
            if (channel) channel->stop();
            if (rt::Clip* b = button()) b->gotoAndStop(1);
            iPlaying = false;
        }
    }
    void onPlaybackComplete() {
        if (AutoPlay) playFrom({});
    }
    void onEnterFrame() {
        rt::Clip* knob = parts.of(*clip).knob;
        if (channel && knob) channel->setVolume(knob->x() / 100);
    }
    void Update() {
        if (heard() != heardShown) showWhatIsHeard();
        const FrameParts::Found* found = &parts.of(*clip);
        if (!found->equalizer) return;
        const bool moving = channel && heardShown;  // unheard, the meter rests
        const double peaks[2] = {moving ? channel->leftPeak() : 0, moving ? channel->rightPeak() : 0};
        for (std::size_t i = 0; i < std::size(kBars); ++i) {
            // Moving a bar could, through its frame's script, change the tree: then the bars are found again.
            if (!parts.current(*clip)) found = &parts.of(*clip);
            rt::Clip* bar = found->bars[i];
            if (!bar) continue;
            bar->gotoAndStop(barFrame(*bar, kBars[i], {peaks[0], peaks[1]}));
        }
    }

    // The every-frame handlers' own word on when they next change something, so that a
    // window's frames rest in between (none of it changes what the handlers do).
    // onEnterFrame: only when the knob has moved (a drag, which wakes the frames itself).
    double volumeQuietUntil() {
        rt::Clip* knob = parts.of(*clip).knob;
        return channel && knob && channel->volume() != std::clamp(knob->x() / 100, 0.0, 1.0) ? -kNever : kNever;
    }
    // Update: at the first display frame whose bars differ from those shown, the bars
    // looked at a frame apart as the frames would look at them.
    double meterQuietUntil() {
        if (heard() != heardShown) return -kNever;
        const FrameParts::Found& found = parts.of(*clip);
        if (!found.equalizer) return kNever;
        auto shown = [&found](const std::array<double, 2>& peaks) {
            for (std::size_t i = 0; i < std::size(kBars); ++i)
                if (const rt::Clip* bar = found.bars[i]; bar && bar->currentFrame() != barFrame(*bar, kBars[i], peaks))
                    return false;
            return true;
        };
        const bool moving = channel && heardShown && channel->playing();
        if (!shown(moving ? channel->peaksAhead({}) : std::array<double, 2>{0, 0})) return -kNever;
        if (!moving) return kNever;  // stopped or unheard, the bars stay down
        const double now = loop->now();
        const double remaining = channel->remaining().count();
        if (remaining <= 0) return -kNever;  // at the end, until the next playback starts
        const double position = channel->position().count();
        if (position != clockSeen.position) clockSeen = {position, now};
        if (now - clockSeen.since >= kStandingMs) return now + kStandingMs;
        for (int k = 1; k <= kLookAheadFrames; ++k) {
            const double ahead = k * kFrameMs;
            if (ahead >= remaining) return now + remaining;
            if (!shown(channel->peaksAhead(rt::Duration(ahead)))) return now + ahead;
        }
        return now + kLookAheadFrames * kFrameMs;
    }
    // The sound's position as the meter last saw it move, and when (the loop's time).
    struct {
        double position = -1;
        double since = 0;
    } clockSeen;
};

// Each frame, the stage checks that the player is still on it; when it is not, its track stops.
void watchFromStage(const std::shared_ptr<MusicPlayer>& mp, rt::Stage& stage) {
    const std::string name = "musicPlayerOnStage" + std::to_string(reinterpret_cast<std::uintptr_t>(mp.get()));
    std::weak_ptr<MusicPlayer> weak = mp;
    rt::Clip* root = &stage.root();
    root->on(rt::ev::EnterFrame, name, [weak, track = mp->watched, root, name](rt::Event&) {
        auto m = weak.lock();
        if (m && root->contains(m->clip)) return;
        // Off the stage, or discarded with its clip: either way the track ends here.
        if (auto c = track->lock(); c && c->playing()) c->stop();
        root->off(rt::ev::EnterFrame, name);
    });
    // The player leaves the stage only by a change of the tree, and the event or timer
    // that makes it wakes the frames.
    root->setFrameQuiet(name, [weak, root] {
        auto m = weak.lock();
        return m && root->contains(m->clip);
    });
}

void startMusicPlayer(rt::Clip& clip, SoundSystem& sound, rt::Stage& stage) {
    auto mp = std::make_shared<MusicPlayer>();
    mp->clip = &clip;
    mp->system = &sound;
    mp->loop = &stage.loop();
    clip.behaviour = mp;
    mp->AutoPlay = true;
    mp->iPlaying = true;
    mp->pausePosition = {};
    mp->snd = Sound(&sound, "music");
    std::weak_ptr<MusicPlayer> weak = mp;
    if (mp->AutoPlay) {
        mp->playFrom({});
        clip.on(rt::ev::EnterFrame, "onEnterFrame", [weak](rt::Event&) {
            if (auto m = weak.lock()) m->onEnterFrame();
        });
        clip.setFrameQuietUntil("onEnterFrame", [weak] {
            auto m = weak.lock();
            return m ? m->volumeQuietUntil() : kNever;
        });
    }
    if (rt::Clip* b = mp->button()) {
        b->buttonMode = true;
        b->on(rt::ev::Click, "playSound", [weak](rt::Event&) {
            if (auto m = weak.lock()) m->playSound();
        });
    }
    if (!mp->heard()) mp->showWhatIsHeard();
    clip.on(rt::ev::EnterFrame, "Update", [weak](rt::Event&) {
        if (auto m = weak.lock()) m->Update();
    });
    clip.setFrameQuietUntil("Update", [weak] {
        auto m = weak.lock();
        return m ? m->meterQuietUntil() : kNever;
    });
    watchFromStage(mp, stage);
}

}  // namespace

void registerVolumeSlider(rt::Library& library, rt::Stage& stage);

void registerWidgets(rt::Library& library, SoundSystem& sound, rt::Stage& stage) {
    library.setAction("musicPlayerStart", [&sound, &stage](rt::Clip& clip) { startMusicPlayer(clip, sound, stage); });
    registerVolumeSlider(library, stage);
}

}  // namespace tob
