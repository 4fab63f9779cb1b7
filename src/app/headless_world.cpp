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
    stores->onNotSaving = [this](const std::string&) { savingNotice.show(); };
    loop.addAfterEventHook([this] { stores->flushAfterEvent(loop.now()); });
    soundInUse = o.sound;
    if (!soundInUse) {
        const std::string soundDir = paths.find("sounds");
        sound = std::make_unique<VirtualSoundSystem>(
            loop, recorder,
            soundDir.empty() ? std::map<std::string, std::shared_ptr<PcmClip>>{}
                             : loadSoundFolder(soundDir, [this](const std::string& m) { log.write(m); }));
        soundInUse = sound.get();
    }
    random = std::make_unique<RandomSource>(o.seed);
    registerWidgets(library, *soundInUse, stage);
    const PlatformBundle platform{loop, stage,   library,    lifecycle, o.screen,           *stores, *soundInUse, links,
                                  log,  *random, *catalogue, settings,  loadCredits(paths), &speech};
    if (o.localServices) {
        localServices = std::make_unique<LocalServices>(platform, o.dataDir);
        ads.passOn(&localServices->ads());
        games.passOn(&localServices->games());
    }
    root = std::make_unique<RootScreen>(platform, ServiceClients{ads, games});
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
    ads.passOn(nullptr);
    games.passOn(nullptr);
    localServices.reset();
}

void HeadlessWorld::dismissAdScreen() {
    if (localServices && localServices->houseAds().interstitial()) {
        localServices->houseAds().dismissInterstitial();
        return;
    }
    if (ads.onScreenDismissed) ads.onScreenDismissed();
}

void HeadlessWorld::launch() {
    root->launch();
    frames = std::make_unique<rt::FrameClock>(loop, 60, [this] { stage.frame(); });
    loop.afterEvent();
}

rt::ClipPtr HeadlessWorld::object(const std::string& path, std::string* why) const {
    const size_t dot = path.find('.');
    const std::string first = path.substr(0, dot);
    rt::ClipPtr at = root->rootObject(first);
    // What the stand-ins show lies on the stage beside the root object.
    if (!at && localServices && first != root->clip().name) at = stage.root().childPtr(first);
    if (!at) {
        if (why) *why = "no object " + first + " on the root";
        return nullptr;
    }
    if (dot == std::string::npos) return at;
    rt::Clip* c = at->find(path.substr(dot + 1));
    if (!c) {
        if (why) *why = "no object at " + path;
        return nullptr;
    }
    return c->shared_from_this();
}

rt::ClipPtr HeadlessWorld::objectOnStage(const std::string& path, std::string* why) const {
    rt::ClipPtr c = object(path, why);
    if (c && !stage.root().contains(c.get())) {
        if (why) *why = "not on the stage";
        return nullptr;
    }
    return c;
}

std::string HeadlessWorld::whyNotTappable(const std::string& path) const {
    std::string why;
    rt::ClipPtr target = objectOnStage(path, &why);
    if (!target) return why;
    // Hidden, switched off, or under something a finger would land on instead (a dialog,
    // a panel): a tap there could not reach it.
    why = stage.whyNotReachable(target.get());
    // Paths in messages start below the root object, as the scripts' own do.
    const std::string rootPrefix = root->clip().name + ".";
    for (size_t at; (at = why.find(rootPrefix)) != std::string::npos;) why.erase(at, rootPrefix.size());
    return why;
}

bool HeadlessWorld::shown(const rt::Clip& c) const {
    if (!stage.root().contains(&c)) return false;
    for (const rt::Clip* a = &c; a; a = a->parent())
        if (!a->visible) return false;
    return true;
}

}  // namespace tob
