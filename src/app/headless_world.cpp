#include "app/headless_world.h"

#include "app/content_loader.h"
#include "widgets/widgets.h"

namespace tob {

HeadlessWorld::HeadlessWorld(HeadlessOptions o) {
    paths = o.paths.roots.empty() ? defaultContentPaths() : o.paths;
    settings = o.settings.value_or(Settings{});
    if (o.catalogue) {
        catalogue = o.catalogue;
    } else {
        ownCatalogue = loadGameCatalogue(paths);
        catalogue = &ownCatalogue;
    }
    loadScreens(library, paths);
    library.onError = [this](const std::string& m) { log.write(m); };
    stores = std::make_unique<FileStoreProvider>(o.dataDir, [this](const std::string& m) { log.write(m); });
    stores->onCommit = [this] { ++storeCommits; };
    loop.addAfterEventHook([this] { stores->flushAll(); });
    const std::string soundDir = paths.find("sounds");
    sound = std::make_unique<VirtualSoundSystem>(
        loop, recorder,
        soundDir.empty() ? std::map<std::string, std::shared_ptr<PcmClip>>{}
                         : loadSoundFolder(soundDir, [this](const std::string& m) { log.write(m); }));
    random = std::make_unique<RandomSource>(o.seed);
    registerWidgets(library, *sound, stage);
    root = std::make_unique<RootScreen>(PlatformBundle{loop, stage, library, lifecycle, o.screen, *stores, *sound,
                                                       links, ads, games, log, *random, *catalogue, settings,
                                                       loadCredits(paths)});
    library.checkComplete();
    lifecycle.onIdleMode = [this](IdleMode m) {
        recorder.add({"idle", m == IdleMode::KeepAwake ? "keep-awake" : "normal", {}, 0});
    };
    lifecycle.onExit = [this] {
        stores->flushAll();  // a write that failed earlier gets its last try
        recorder.add({"exit", "", {}, 0});
        loop.stopAll();
    };
}

HeadlessWorld::~HeadlessWorld() {
    frames.reset();
    root.reset();
}

void HeadlessWorld::launch() {
    root->launch();
    frames = std::make_unique<rt::FrameClock>(loop, 60, [this] { stage.frame(); });
    loop.afterEvent();
}

}  // namespace tob
