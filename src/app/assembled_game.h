#pragma once
// The game put together on its platform, one way for the desktop window, the browser
// page and headless play: the clock, the stage with the screens' art, the saved progress
// and its flush after every event, the random source, the widgets, the local stand-ins
// for the outside services, the root object and the display frames. What differs by
// platform is handed in: the log, sound, links, speech, the screen's facts and the
// outside services' clients.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_store.h"
#include "platform/platform_bundle.h"
#include "platform/random_source.h"
#include "platform/settings.h"
#include "questions/catalogue.h"
#include "runtime/content_paths.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"
#include "shell/root_screen.h"
#include "standins/local_services.h"

namespace tob {

// What the game starts from.
struct GameSetup {
    rt::ContentPaths paths;                // empty: the default content folders
    const Catalogue* catalogue = nullptr;  // null: the game's own catalogue, read from the content
    std::optional<rt::Library> screens;    // the screens' art read and checked already; none: read now
    std::string dataDir;                   // where the saved progress lives
    std::uint64_t seed = 1;                // the random source's
    Settings settings;
};

// What the platform brings. Only references: the platform owns each part, and keeps it
// until the game is gone.
struct PlatformParts {
    SoundSystem& sound;
    LinkOpener& links;
    Speech* speech;  // names read aloud; none where the platform has no voice
    ScreenFacts screen;
    // The local stand-ins for the outside services are made (house ads, the local provider).
    bool localServices = true;
    // Told of the stand-ins once they are made, before the root object is.
    std::function<void(LocalServices&)> onLocalServices = {};
    // The clients the game talks to; none: the stand-ins' own.
    std::optional<ServiceClients> clients = std::nullopt;
};

class AssembledGame {
public:
    // The clock, the stage, the screens' art, the catalogue, the saved progress (flushed
    // at the end of every event) and the random source.
    AssembledGame(GameSetup setup, DebugLog& log);
    ~AssembledGame();
    AssembledGame(const AssembledGame&) = delete;
    AssembledGame& operator=(const AssembledGame&) = delete;

    // The game on the platform's parts: the widgets, the stand-ins, the root object; then
    // the screens' art is checked for everything the game names.
    void assemble(const PlatformParts& parts);
    // The start-up runs and the splash begins; display frames run from now on (each one
    // told to beforeEachFrame first, when given).
    void launch(std::function<void()> beforeEachFrame = {});
    // The end of a player's event: a save that failed is tried again now, then what runs
    // after every event (the saved progress written among it).
    void afterEvent() {
        stores->retryNext();
        loop.afterEvent();
    }

    rt::ContentPaths paths;
    Settings settings;
    const Catalogue* catalogue = nullptr;
    rt::EventLoop loop;
    rt::Stage stage{loop, 1280, 800};
    rt::Library library;
    Lifecycle lifecycle;
    std::unique_ptr<FileStoreProvider> stores;
    std::unique_ptr<RandomSource> random;
    std::unique_ptr<LocalServices> localServices;  // null unless the parts ask for them
    std::unique_ptr<RootScreen> root;
    std::unique_ptr<rt::FrameClock> frames;

private:
    // The game's parts that reach the platform go before the platform's own parts go.
    void takeApart();

    DebugLog& log_;
    std::string dataDir_;
    Catalogue ownCatalogue_;
    std::optional<PlatformBundle> platform_;
};

}  // namespace tob
