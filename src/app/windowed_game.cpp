#include "app/windowed_game.h"

#include <random>

#include "app/content_loader.h"
#include "app/stderr_log.h"
#include "frontend/mixer_sound.h"
#include "frontend/system_links.h"
#include "frontend/window_app.h"
#include "platform/file_store.h"
#include "services/local_services.h"
#include "shell/root_screen.h"
#include "widgets/widgets.h"

namespace tob {

int runWindowedGame(const CommandLine& cl, const Settings& settings) {
    StderrLog log;
    const rt::ContentPaths paths = defaultContentPaths();
    const Catalogue catalogue = loadGameCatalogue(paths);
    rt::EventLoop loop;
    rt::Stage stage(loop, 1280, 800);
    rt::Library library;
    loadScreens(library, paths);
    library.onError = [&log](const std::string& m) { log.write(m); };
    Lifecycle lifecycle;
    FileStoreProvider stores(cl.dataDir.empty() ? FileStoreProvider::defaultDataDir() : cl.dataDir,
                             [&log](const std::string& m) { log.write(m); });
    loop.addAfterEventHook([&stores] { stores.flushAll(); });
    MixerSoundSystem sound(paths, log);
    SystemLinkOpener links(log);
    RandomSource random(cl.seed.value_or(std::random_device{}()));
    const ScreenFacts screen = queryScreenFacts();
    LocalServices services(loop, stage, library, lifecycle, links, log, screen, settings, catalogue,
                           cl.dataDir.empty() ? FileStoreProvider::defaultDataDir() : cl.dataDir);
    registerWidgets(library, sound, stage);
    RootScreen root(PlatformBundle{loop, stage, library, lifecycle, screen, stores, sound, links, services.ads(),
                                   services.games(), log, random, catalogue, settings, loadCredits(paths)});
    library.checkComplete();
    root.launch();
    rt::FrameClock frames(loop, 60, [&stage] { stage.frame(); });
    loop.afterEvent();
    WindowAppOptions options;
    options.screenshotAfterMs = cl.screenshotAfterMs;
    options.screenshotPath = cl.screenshotPath;
    options.quitAfterMs = cl.quitAfterMs;
    const int rc = runWindowApp(options, loop, stage, lifecycle, paths, [&loop] { loop.afterEvent(); },
                                [&sound] { sound.pump(); });
    stores.flushAll();
    return rc;
}

}  // namespace tob
