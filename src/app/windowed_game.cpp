#include "app/windowed_game.h"

#include <chrono>
#include <random>

#include "app/content_loader.h"
#include "app/saving_notice.h"
#include "app/stderr_log.h"
#include "frontend/espeak_speech.h"
#include "frontend/font_check.h"
#include "frontend/mixer_sound.h"
#include "frontend/system_links.h"
#include "frontend/window_app.h"
#include "platform/file_store.h"
#include "shell/root_screen.h"
#include "standins/local_services.h"
#include "widgets/widgets.h"

namespace tob {

int runWindowedGame(const CommandLine& cl, const Settings& settings) {
    const auto launched = std::chrono::steady_clock::now();
    StderrLog log;
    const rt::ContentPaths paths = defaultContentPaths();
    const Catalogue catalogue = loadGameCatalogue(paths);
    checkFonts(paths);
    rt::EventLoop loop;
    rt::Stage stage(loop, 1280, 800);
    rt::Library library;
    loadScreens(library, paths);
    library.onError = [&log](const std::string& m) { log.write(m); };
    Lifecycle lifecycle;
    FileStoreProvider stores(cl.dataDir.empty() ? FileStoreProvider::defaultDataDir() : cl.dataDir,
                             [&log](const std::string& m) { log.write(m); });
    loop.addAfterEventHook([&stores, &loop] { stores.flushAfterEvent(loop.now()); });
    SavingNotice savingNotice(stage, library, loop);
    stores.onNotSaving = [&savingNotice](const std::string&) { savingNotice.show(); };
    MixerSoundSystem sound(paths, log);
    SystemLinkOpener links(log);
    RandomSource random(cl.seed.value_or(std::random_device{}()));
    const ScreenFacts screen = queryScreenFacts();
    registerWidgets(library, sound, stage);
    EspeakSpeech speech(log, sound.hasDevice());
    const PlatformBundle platform{loop,   stage,     library,  lifecycle,          screen, stores, sound, links, log,
                                  random, catalogue, settings, loadCredits(paths), &speech};
    LocalServices services(platform, cl.dataDir.empty() ? FileStoreProvider::defaultDataDir() : cl.dataDir);
    RootScreen root(platform, services.clients());
    library.checkComplete();
    root.launch();
    rt::FrameClock frames(loop, 60, [&stage] { stage.frame(); });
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
    loop.afterEvent();
    WindowAppOptions options;
    options.screenshotAfterMs = cl.screenshotAfterMs;
    options.screenshotPath = cl.screenshotPath;
    options.quitAfterMs = cl.quitAfterMs;
    options.fullRedraw = cl.fullRedraw;
    options.frames = &frames;
    // The house ads follow the window's size, in density-independent pixels.
    options.onResize = [&services, &screen](int w, int h) {
        const double perPoint = 160.0 / (screen.dpi > 0 ? screen.dpi : 160);
        services.houseAds().screenChanged(w * perPoint, h * perPoint);
    };
    const int rc = runWindowApp(
        options, loop, stage, lifecycle, paths,
        [&loop, &stores] {
            stores.retryNext();  // a player's event: a save that failed is tried again now
            loop.afterEvent();
        },
        [&sound] { sound.pump(); });
    stores.flushAll();
    return rc;
}

}  // namespace tob
