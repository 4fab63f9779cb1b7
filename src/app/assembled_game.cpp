/*
 * Builds the game in stages: the constructor makes what needs no platform, assemble() joins that
 * to the platform's parts, and launch() starts play. They must run in that order, since launch()
 * uses the root object that assemble() makes. Teardown is shared by the destructor and a failed
 * assemble().
 */
#include "app/assembled_game.h"

#include "app/content_loader.h"
#include "widgets/widgets.h"

namespace tob {

AssembledGame::AssembledGame(GameSetup setup, DebugLog& log)
    : paths(setup.paths.roots.empty() ? defaultContentPaths() : std::move(setup.paths)),
      settings(std::move(setup.settings)),
      log_(log),
      dataDir_(std::move(setup.dataDir)) {
    if (setup.catalogue) {
        // Only the pointer is kept, so the caller's catalogue must outlive the game.
        catalogue = setup.catalogue;
    } else {
        ownCatalogue_ = loadGameCatalogue(paths);
        catalogue = &ownCatalogue_;
    }
    if (setup.screens)
        library = std::move(*setup.screens);
    else
        loadScreens(library, paths);
    library.onError = [this](const std::string& m) { log_.write(m); };
    stores = std::make_unique<FileStoreProvider>(dataDir_, [this](const std::string& m) { log_.write(m); });
    loop.addAfterEventHook([this] { stores->flushAfterEvent(loop.now()); });
    random = std::make_unique<RandomSource>(setup.seed);
}

AssembledGame::~AssembledGame() { takeApart(); }

// The frame callback uses the stage, and the root may hold clients from localServices, so both go
// before it. Resetting a null pointer does nothing, so a half-assembled game can pass through here
// too.
void AssembledGame::takeApart() {
    frames.reset();
    root.reset();
    localServices.reset();
}

void AssembledGame::assemble(const PlatformParts& parts) {
    try {
        registerWidgets(library, parts.sound, stage);
        platform_.emplace(PlatformBundle{loop, stage, library, lifecycle, parts.screen, *stores, parts.sound,
                                         parts.links, log_, *random, *catalogue, settings, loadCredits(paths),
                                         parts.speech});
        if (parts.localServices || !parts.clients) {
            localServices = std::make_unique<LocalServices>(*platform_, dataDir_);
            if (parts.onLocalServices) parts.onLocalServices(*localServices);
        }
        root = std::make_unique<RootScreen>(*platform_, parts.clients ? *parts.clients : localServices->clients());
        library.checkComplete();
    } catch (...) {
        takeApart();  // while the platform's parts are still there
        throw;
    }
}

void AssembledGame::launch(std::function<void()> beforeEachFrame) {
    root->launch();
    frames = std::make_unique<rt::FrameClock>(loop, rt::kDisplayFps, [this, before = std::move(beforeEachFrame)] {
        if (before) before();
        stage.frame();
    });
    // Runs the after-event hooks, the store flush among them, once for the start-up itself.
    loop.afterEvent();
}

}  // namespace tob
