#include "app/headless_world.h"

namespace tob {

namespace {
GameSetup setupOf(const HeadlessOptions& o) {
    GameSetup setup;
    setup.paths = o.paths;
    setup.catalogue = o.catalogue;
    setup.dataDir = o.dataDir;
    setup.seed = o.seed;
    setup.settings = o.settings.value_or(Settings{});
    return setup;
}
}  // namespace

HeadlessWorld::HeadlessWorld(HeadlessOptions o) : AssembledGame(setupOf(o), log) {
    stores->onCommit = [this] { ++storeCommits; };
    stores->onNotSaving = [this](const std::string&) { savingNotice.show(); };
    soundInUse = o.sound;
    if (!soundInUse) {
        const std::string soundDir = paths.find("sounds");
        sound = std::make_unique<VirtualSoundSystem>(
            loop, recorder,
            soundDir.empty() ? std::map<std::string, std::shared_ptr<PcmClip>>{}
                             : loadSoundFolder(soundDir, [this](const std::string& m) { log.write(m); }));
        soundInUse = sound.get();
    }
    PlatformParts parts{*soundInUse, links, &speech, o.screen};
    parts.localServices = o.localServices;
    parts.onLocalServices = [this](LocalServices& local) {
        ads.passOn(&local.ads());
        games.passOn(&local.games());
    };
    parts.clients.emplace(ServiceClients{ads, games});
    assemble(parts);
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
    // The game goes before the recording doubles and the sound it reaches.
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
        if (!a->visible()) return false;
    return true;
}

}  // namespace tob
