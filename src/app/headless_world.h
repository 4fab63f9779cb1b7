#pragma once
// The game without a window: the virtual clock, recording doubles of the outside
// services, the real saved store on disk and sound that runs on the virtual clock.
// Used by the scripted driver and by the game's own tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/assembled_game.h"
#include "app/saving_notice.h"
#include "platform/file_store.h"
#include "platform/recording.h"
#include "platform/virtual_sound.h"
#include "runtime/content_paths.h"
#include "shell/root_screen.h"
#include "standins/local_services.h"

namespace tob {

struct HeadlessOptions {
    std::string dataDir;  // where the saved store lives
    std::uint64_t seed = 1;
    std::optional<Settings> settings;
    ScreenFacts screen{160, 1280};
    rt::ContentPaths paths;                // empty: the default content folders
    const Catalogue* catalogue = nullptr;  // null: the game's own catalogue
    SoundSystem* sound = nullptr;          // null: sound on the virtual clock
    // The app's own stand-ins for the outside services (house ads, the local provider)
    // do the work behind the recording ones, which still report every call.
    bool localServices = false;
};

// What the headless game records, made before the game so the game can log to it.
struct HeadlessRecording {
    Recorder recorder;
    RecordingLog log{recorder};
};

class HeadlessWorld : public HeadlessRecording, public AssembledGame {
public:
    explicit HeadlessWorld(HeadlessOptions options);
    ~HeadlessWorld();

    // Runs the clock on, display frames and timers in order; in a window, waits that long
    // in real time while the window runs the clock (see waitInRealTime).
    void advance(rt::Duration span) {
        if (waitInRealTime)
            waitInRealTime(span);
        else
            loop.advance(span);
    }
    std::function<void(rt::Duration span)> waitInRealTime;
    // A player's tap through hit testing is done with stage; these go straight to an object.
    // A player's event ends with afterEvent(), as in the window.
    // The ad network's full screen is closed: a house interstitial on the stage goes as
    // its close button would have it; without one the game is told all the same.
    void dismissAdScreen();

    // Objects by dotted path from the root ("GAME.variante.varianta_corecta", "confirmQuit_mc.yesBtn_mc"),
    // or from what the stand-ins put on the stage ("houseInterstitial.closeBtn"), as
    // scripts and tests name them. Null when absent, with the reason in why.
    rt::ClipPtr object(const std::string& path, std::string* why = nullptr) const;
    // The object only while it is on the stage ("not on the stage" otherwise).
    rt::ClipPtr objectOnStage(const std::string& path, std::string* why = nullptr) const;
    // Why a player could not tap the object now (absent, hidden, taking no pointer
    // input, or covered where it lies by something above it); empty when they can.
    std::string whyNotTappable(const std::string& path) const;
    // On the stage and visible through all its containers.
    bool shown(const rt::Clip& c) const;

    RecordingLinks links{recorder, log};
    RecordingAds ads{recorder};
    RecordingGames games{recorder};
    RecordingSpeech speech{recorder};
    SavingNotice savingNotice{stage, library, loop};
    std::unique_ptr<VirtualSoundSystem> sound;  // null when the options brought their own
    SoundSystem* soundInUse = nullptr;
    int storeCommits = 0;
};

}  // namespace tob
