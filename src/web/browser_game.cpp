#include "web/browser_game.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "app/content_loader.h"
#include "app/stderr_log.h"
#include "frontend/game_window.h"
#include "frontend/mixer_sound.h"
#include "frontend/window_app.h"
#include "frontend/window_loop.h"
#include "platform/file_store.h"
#include "shell/root_screen.h"
#include "standins/local_services.h"
#include "web/browser_links.h"
#include "web/browser_speech.h"
#include "web/page.h"
#include "widgets/widgets.h"

namespace tob {

namespace {

// The saved progress is written through to IndexedDB after every event that committed it.
class PersistingStores {
public:
    PersistingStores(const std::string& dir, DebugLog& log)
        : stores(dir, [&log](const std::string& m) { log.write(m); }) {
        stores.onCommit = [this] { pending_ = true; };
    }
    // At the end of each handled event (nowMs: the loop's time).
    void flushAfterEvent(double nowMs) {
        stores.flushAfterEvent(nowMs);
        persistIfCommitted();
    }
    // Everything now, a failed write included (the end).
    void flush() {
        stores.flushAll();
        persistIfCommitted();
    }
    FileStoreProvider stores;

private:
    void persistIfCommitted() {
        if (!pending_) return;
        pending_ = false;
        page::persistStore();
    }
    bool pending_ = false;
};

}  // namespace

// The same assembly as the desktop window's game, with the page's store, links and canvas.
struct BrowserGame::World {
    World(const char* dataDir, std::uint64_t seed)
        : paths(defaultContentPaths()),
          catalogue(loadGameCatalogue(paths)),
          stage(loop, 1280, 800),
          stores(dataDir, log),
          // Sounds keep the time of the page's audio: it stands still until the first touch
          // lets the browser play, so what was started before is heard from its start then.
          sound(paths, log, MixerSoundSystem::Output::Device, page::soundClockMs),
          links(log),
          random(seed),
          screen(queryScreenFacts()) {
        loadScreens(library, paths);
        library.onError = [this](const std::string& m) { log.write(m); };
        loop.addAfterEventHook([this] { stores.flushAfterEvent(loop.now()); });
        registerWidgets(library, sound, stage);
        platform = std::make_unique<PlatformBundle>(PlatformBundle{loop, stage, library, lifecycle, screen,
                                                                   stores.stores, sound, links, log, random, catalogue,
                                                                   settings, loadCredits(paths), &speech});
        services = std::make_unique<LocalServices>(*platform, dataDir);
        root = std::make_unique<RootScreen>(*platform, services->clients());
        library.checkComplete();
    }

    StderrLog log;
    rt::ContentPaths paths;
    Catalogue catalogue;
    rt::EventLoop loop;
    rt::Stage stage;
    rt::Library library;
    Lifecycle lifecycle;
    PersistingStores stores;
    MixerSoundSystem sound;
    BrowserLinkOpener links;
    BrowserSpeech speech;
    RandomSource random;
    ScreenFacts screen;
    Settings settings;
    std::unique_ptr<PlatformBundle> platform;
    std::unique_ptr<LocalServices> services;
    std::unique_ptr<RootScreen> root;
    std::unique_ptr<rt::FrameClock> frames;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<WindowLoop> turns;
    bool ended = false;
};

BrowserGame::BrowserGame(const char* dataDir, std::uint64_t seed) : world_(std::make_unique<World>(dataDir, seed)) {
    World& w = *world_;
    w.root->launch();
    w.frames = std::make_unique<rt::FrameClock>(w.loop, 60, [&w] { w.stage.frame(); });
    w.stage.root().on(rt::ev::EnterFrame, "page.titleTiming", [&w](rt::Event&) {
        if (w.root->clip().currentFrame() != 2) return;
        page::titleShown();
        w.stage.root().off(rt::ev::EnterFrame, "page.titleTiming");
    });
    w.loop.afterEvent();
    // The page sizes the canvas; the window follows it.
    WindowAppOptions options;
    w.window = GameWindow::open(options.title, options.width, options.height, w.paths);
    if (!w.window) {
        w.ended = true;
        return;
    }
    w.turns = std::make_unique<WindowLoop>(
        *w.window, options, w.loop, w.stage, w.lifecycle,
        [&w] {
            w.stores.stores.retryNext();  // a player's event: a save that failed is tried again now
            w.loop.afterEvent();
        },
        [&w] { w.sound.pump(); });
}

BrowserGame::~BrowserGame() = default;

bool BrowserGame::ended() const { return world_->ended || world_->lifecycle.ended(); }

bool BrowserGame::step() {
    World& w = *world_;
    if (ended()) return false;
    if (!w.turns->step()) w.ended = true;
    if (ended()) {
        w.stores.flush();
        page::persistStore();
        return false;
    }
    return true;
}

void BrowserGame::back() {
    World& w = *world_;
    if (ended()) return;
    w.lifecycle.sendKey(Key::Back);
    w.stores.stores.retryNext();
    w.loop.afterEvent();
}

std::string BrowserGame::describe(const std::string& path) const {
    const World& w = *world_;
    const size_t dot = path.find('.');
    rt::ClipPtr top = w.root->rootObject(path.substr(0, dot));
    const rt::Clip* c = top && dot != std::string::npos ? top->find(path.substr(dot + 1)) : top.get();
    nlohmann::json answer = {{"exists", c != nullptr}, {"shown", false}, {"frame", nullptr}, {"text", nullptr}};
    if (!c) return answer.dump();
    bool shown = w.stage.root().contains(c);
    for (const rt::Clip* a = c; a && shown; a = a->parent()) shown = a->visible;
    answer["shown"] = shown;
    answer["frame"] = c->currentFrame();
    if (c->text) answer["text"] = *c->text;
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tob
