#include "app/windowed_game.h"

#include <chrono>
#include <random>

#include "app/assembled_game.h"
#include "app/saving_notice.h"
#include "app/stderr_log.h"
#include "frontend/espeak_speech.h"
#include "frontend/font_check.h"
#include "frontend/mixer_sound.h"
#include "frontend/system_links.h"
#include "frontend/window_app.h"

namespace tob {

int runWindowedGame(const CommandLine& cl, const Settings& settings) {
    const auto launched = std::chrono::steady_clock::now();
    StderrLog log;
    // The platform's parts are made once the game's clock and stage are, and go after the game.
    std::unique_ptr<MixerSoundSystem> sound;
    std::unique_ptr<SystemLinkOpener> links;
    std::unique_ptr<EspeakSpeech> speech;
    GameSetup setup;
    setup.dataDir = cl.dataDir.empty() ? FileStoreProvider::defaultDataDir() : cl.dataDir;
    setup.seed = cl.seed.value_or(std::random_device{}());
    setup.settings = settings;
    AssembledGame game(std::move(setup), log);
    const rt::ContentPaths& paths = game.paths;
    rt::EventLoop& loop = game.loop;
    rt::Stage& stage = game.stage;
    checkFonts(paths);
    SavingNotice savingNotice(stage, game.library, loop);
    game.stores->onNotSaving = [&savingNotice](const std::string&) { savingNotice.show(); };
    sound = std::make_unique<MixerSoundSystem>(paths, log);
    links = std::make_unique<SystemLinkOpener>(log);
    const ScreenFacts screen = queryScreenFacts();
    speech = std::make_unique<EspeakSpeech>(log, sound->hasDevice());
    game.assemble(PlatformParts{*sound, *links, speech.get(), screen});
    game.launch();
    RootScreen& root = *game.root;
    // How long the start takes, for the development log: the first frame, and the title screen's.
    bool firstFrameSeen = false;
    auto sinceLaunch = [launched] {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - launched).count());
    };
    stage.root().on(rt::ev::EnterFrame, "startTiming", [&](rt::Event&) {
        if (!firstFrameSeen) log.write("first frame after " + sinceLaunch() + " ms");
        firstFrameSeen = true;
        if (root.clip().currentFrame() == 2) {
            log.write("title screen's first frame after " + sinceLaunch() + " ms");
            stage.root().off(rt::ev::EnterFrame, "startTiming");
        }
    });
    WindowAppOptions options;
    options.screenshotAfter = cl.screenshotAfter;
    options.screenshotPath = cl.screenshotPath;
    options.quitAfter = cl.quitAfter;
    options.fullRedraw = cl.fullRedraw;
    options.frames = game.frames.get();
    // The cue sounds are readied while nothing moves, so that no tap waits for its sound.
    options.restingWork = [&sound] { sound->readyOne(); };
    options.soundNeedsLooking = [&sound] { return sound->needsLooking(); };
    // The house ads follow the window's size, in density-independent pixels.
    options.onResize = [&game, &screen](int w, int h) {
        const double perPoint = 160.0 / (screen.dpi > 0 ? screen.dpi : 160);
        game.localServices->houseAds().screenChanged(w * perPoint, h * perPoint);
    };
    const int rc = runWindowApp(
        options, loop, stage, game.lifecycle, paths, [&game] { game.afterEvent(); }, [&sound] { sound->pump(); });
    game.stores->flushAll();
    return rc;
}

}  // namespace tob
