#include "web/browser_game.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "app/assembled_game.h"
#include "app/content_loader.h"
#include "app/stderr_log.h"
#include "frontend/game_window.h"
#include "frontend/mixer_sound.h"
#include "frontend/window_app.h"
#include "frontend/window_loop.h"
#include "shell/keyboard_play.h"
#include "shell/root_screen.h"
#include "web/browser_links.h"
#include "web/browser_speech.h"
#include "web/page.h"

namespace tob {

namespace {

// The saved progress is written through to IndexedDB after every event that committed it.
class PersistingStores {
public:
    explicit PersistingStores(FileStoreProvider& stores) : stores_(stores) {
        stores_.onCommit = [this] { pending_ = true; };
    }
    // At the end of each handled event, after the stores' own flush.
    void afterEvent() { persistIfCommitted(); }
    // Everything now, a failed write included (the end).
    void flush() {
        stores_.flushAll();
        persistIfCommitted();
    }

private:
    void persistIfCommitted() {
        if (!pending_) return;
        pending_ = false;
        page::persistStore();
    }
    FileStoreProvider& stores_;
    bool pending_ = false;
};

// What keeps the frames going below c: the clips that play or listen to every frame,
// by their dotted paths from the stage ("(stage)" is the stage itself).
void moving(const rt::Clip& c, const std::string& path, nlohmann::json& found) {
    if ((c.isPlaying() && c.totalFrames() > 1) || c.hasListeners(rt::ev::EnterFrame))
        found.push_back(path.empty() ? "(stage)" : path);
    for (const auto& child : c.children()) moving(*child, path.empty() ? child->name : path + "." + child->name, found);
}

// Shown on the stage: on it, and visible through all its containers.
bool shownOnStage(const rt::Stage& stage, const rt::Clip& c) {
    if (!stage.root().contains(&c)) return false;
    for (const rt::Clip* a = &c; a; a = a->parent())
        if (!a->visible()) return false;
    return true;
}

// The name an answer button shows: its label's text.
std::string nameOn(const rt::Clip& button) {
    for (const auto& child : button.children())
        if (child->text() && !child->text()->empty()) return *child->text();
    return {};
}

// What shows, in words: the screen; on a question still open (its right answer still
// answers) its level and four names in reading order, as the keys 1 to 4 answer them;
// the result panel; and the quit dialog over the game.
std::string screenInWords(RootScreen& root, const rt::Stage& stage) {
    switch (root.clip().currentFrame()) {
        case 1:
            return "Tobrenna is starting";
        case 2:
            return "Title screen";
        case 3:
            return "Preloader screen";
        default:
            break;
    }
    std::string text = "Game screen";
    std::vector<std::string> names;
    for (const rt::ClipPtr& slot : root.keyboard().answerSlots()) {
        const std::string name = shownOnStage(stage, *slot) ? nameOn(*slot) : std::string();
        if (!name.empty()) names.push_back(name);
    }
    const rt::Clip* result = root.game("greatJob");
    const rt::Clip* right = root.game("variante.varianta_corecta");
    if (result && shownOnStage(stage, *result)) {
        text += ", the result panel";
    } else if (names.size() == 4 && right && right->hasListener(rt::ev::Click, "variante")) {
        text += root.levelSetup.gamelevel == 0 ? ", the tutorial's question: "
                                               : ", question " + root.textOf("game_level") + ": ";
        for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + std::to_string(i + 1) + " " + names[i];
    }
    if (root.backKey.confirmQuit_mc && shownOnStage(stage, *root.backKey.confirmQuit_mc))
        text += ". The quit dialog asks whether to leave";
    return text;
}

// A content name without its extension: a picture is asked for as .png and comes as .webp.
std::string stemOf(const std::string& name) {
    const size_t slash = name.rfind('/'), dot = name.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name : name.substr(0, dot);
}

// The files the page fetches after the start, from the content's late-files.txt (a
// name, a space and its version on each line).
std::set<std::string> lateFiles(const rt::ContentPaths& paths) {
    std::set<std::string> late;
    const std::string list = paths.find("late-files.txt");
    if (list.empty()) return late;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        const std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) late.insert(stemOf(name));
    }
    return late;
}

}  // namespace

// The same game as the desktop window's, with the page's store, links and canvas.
struct BrowserGame::World {
    World(const char* dataDir, std::uint64_t seed) : dataDir(dataDir), seed(seed) {}

    // The start's pieces, in order. Each one is a task of the page's of its own, with the
    // browser free to draw and answer in between.
    std::vector<std::function<bool()>> pieces();
    void putTogether();
    void launch();

    std::string dataDir;
    std::uint64_t seed;
    rt::ContentPaths paths;
    // A piece says whether it is done; one that is not runs again in the next task.
    std::size_t nextPiece = 0;
    std::vector<std::function<bool()>> toDo;
    std::vector<std::string> screenList;  // the screens' art files
    std::size_t nextScreen = 0;
    std::function<bool()> screenSteps;     // the file being read
    std::function<bool()> catalogueSteps;  // the catalogue being read
    static constexpr std::size_t kRecordsAPiece = 50;
    static constexpr std::size_t kArtBytesAPiece = 8 * 1024;
    static constexpr const char* kNoWebGl = "it needs WebGL, which this browser does not give it.";
    // Read before the game is put together, a piece at a time.
    Catalogue catalogue;
    std::optional<rt::Library> screens = rt::Library{};

    StderrLog log;
    // The platform's parts go after the game.
    std::unique_ptr<MixerSoundSystem> sound;
    std::unique_ptr<BrowserLinkOpener> links;
    BrowserSpeech speech;
    std::unique_ptr<AssembledGame> game;
    std::unique_ptr<PersistingStores> stores;
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<WindowLoop> turns;
    bool ready = false;
    bool ended = false;
    std::uint64_t steps = 0, framesRun = 0, rectsDrawn = 0;
    std::string screenText;  // what the page's live text says

    RootScreen& rootScreen() const { return *game->root; }
    rt::FrameClock& frameClock() const { return *game->frames; }

    // Tells the page what shows when it changed.
    void describeScreen() {
        std::string text = screenInWords(rootScreen(), game->stage);
        if (text == screenText) return;
        screenText = std::move(text);
        page::describeScreen(screenText);
    }
    std::set<std::string> late;     // on their way, by stem
    std::set<std::string> allLate;  // arrived or not
    std::string lastTap;
};

std::vector<std::function<bool()>> BrowserGame::World::pieces() {
    std::vector<std::function<bool()>> list;
    auto once = [&list](std::function<void()> piece) {
        list.push_back([piece = std::move(piece)] {
            piece();
            return true;
        });
    };
    // Where the content is, and which files of it come later.
    once([this] {
        paths = defaultContentPaths();
        late = allLate = lateFiles(paths);
    });
    // The window, its canvas's WebGL context, and the renderer that draws into it: the
    // three together held a phone at a 4x slower CPU for a third of a second.
    once([this] {
        const WindowAppOptions options;
        window = GameWindow::openWithoutDrawing(options.title, options.width, options.height);
        if (!window) throw std::runtime_error(kNoWebGl);
    });
    once([] { page::makeDrawingContext(); });
    once([this] {
        if (!window->startDrawing(paths)) throw std::runtime_error(kNoWebGl);
    });
    // The catalogue, some of its records a piece.
    list.push_back([this] {
        if (!catalogueSteps) catalogueSteps = loadGameCatalogueRecordsInSteps(paths, catalogue, kRecordsAPiece);
        return catalogueSteps();
    });
    once([this] { checkCatalogue(catalogue); });
    once([this] { screenList = screenFiles(paths); });
    // The screens' art, a few of its definitions a piece (the game screen's file alone
    // held a slow phone for a fifth of a second).
    list.push_back([this] {
        if (!screenSteps) {
            if (nextScreen >= screenList.size()) return true;
            screenSteps = screens->loadFileInSteps(screenList[nextScreen++], kArtBytesAPiece);
        }
        if (screenSteps()) screenSteps = nullptr;
        return !screenSteps && nextScreen >= screenList.size();
    });
    once([this] { screens->checkStructure(); });  // before any clip of it is created
    once([this] { putTogether(); });
    // The title's music and wind, which its set-up starts.
    for (const char* name : {"music", "winds"}) once([this, name] { sound->prepare(name); });
    once([this] { launch(); });
    return list;
}

void BrowserGame::World::putTogether() {
    GameSetup setup;
    setup.paths = paths;
    setup.dataDir = dataDir;
    setup.seed = seed;
    setup.catalogue = &catalogue;
    setup.screens = std::move(screens);
    game = std::make_unique<AssembledGame>(std::move(setup), log);
    stores = std::make_unique<PersistingStores>(*game->stores);
    game->loop.addAfterEventHook([this] { stores->afterEvent(); });
    // Sounds keep the time of the page's audio: it stands still until the first touch
    // lets the browser play, so what was started before is heard from its start then.
    sound = std::make_unique<MixerSoundSystem>(game->paths, log, MixerSoundSystem::Output::Device,
                                               page::soundClockMs);
    links = std::make_unique<BrowserLinkOpener>(log);
    ScreenFacts screen = queryScreenFacts();
    screen.dpi = page::screenDpi();
    game->assemble(PlatformParts{*sound, *links, &speech, screen});
}

void BrowserGame::World::launch() {
    rt::Stage& stage = game->stage;
    game->launch([this] { ++framesRun; });
    stage.root().on(rt::ev::EnterFrame, "page.titleTiming", [this](rt::Event&) {
        if (rootScreen().clip().currentFrame() != 2) return;
        page::titleShown();
        game->stage.root().off(rt::ev::EnterFrame, "page.titleTiming");
    });
    stage.onTapped = [this](const rt::ClipPtr& control) {
        std::string path = control ? control->path() : std::string();
        const std::string rootName = rootScreen().clip().name + ".";
        if (path.rfind(rootName, 0) == 0) path.erase(0, rootName.size());
        lastTap = path;
    };
    // The page sizes the canvas; the window follows it. The house ads follow the page's
    // size in CSS pixels, the browser's density-independent pixels.
    WindowAppOptions options;
    // The cue sounds are readied while nothing moves, so that no tap waits for its sound.
    options.restingWork = [this] { sound->readyOne(); };
    options.onResize = [this](int width, int height) { game->localServices->houseAds().screenChanged(width, height); };
    turns = std::make_unique<WindowLoop>(
        *window, options, game->loop, stage, game->lifecycle, [this] { game->afterEvent(); }, [this] { sound->pump(); });
    // As in the desktop window: while a frame would change nothing, frames rest.
    turns->restFramesWhenStill(game->frames.get());
    // The page's canvas keeps its pixels from frame to frame (web/shell.js has WebGL
    // preserve its drawing buffer): what changed is drawn into it straight, without a
    // picture of the whole stage kept aside and copied over all of it at every frame.
    window->stageRenderer().setKeptCanvas(false);
    window->stageRenderer().setWaiting(
        [this](const std::string& relative) { return late.count(stemOf(relative)) > 0; });
    ready = true;
}

BrowserGame::BrowserGame(const char* dataDir, std::uint64_t seed) : world_(std::make_unique<World>(dataDir, seed)) {
    world_->toDo = world_->pieces();
}

bool BrowserGame::startSome() {
    World& w = *world_;
    if (w.nextPiece < w.toDo.size() && w.toDo[w.nextPiece]()) ++w.nextPiece;
    if (w.nextPiece == w.toDo.size()) w.toDo.clear();
    return w.ready;
}

BrowserGame::~BrowserGame() = default;

bool BrowserGame::ended() const { return world_->ended || (world_->game && world_->game->lifecycle.ended()); }

bool BrowserGame::step() {
    World& w = *world_;
    if (ended()) return false;
    ++w.steps;
    const std::uint64_t drawsBefore = w.turns->draws();
    if (!w.turns->step()) w.ended = true;
    if (w.turns->draws() != drawsBefore) w.rectsDrawn += w.window->stageRenderer().drawnRects();
    w.describeScreen();
    if (ended()) {
        w.stores->flush();
        page::persistStore();
        return false;
    }
    return true;
}

double BrowserGame::restMs() const {
    const World& w = *world_;
    if (ended()) return 0;
    if (w.turns && w.turns->held()) return 1000;  // nothing falls due while the clock stands still
    if (!w.frameClock().resting()) return 0;
    // Whole ms, rounded up as the desktop's wait is: the loop's clock counts whole ms, and
    // a turn a fraction early would find nothing due and only set another wait.
    return std::ceil(w.turns->waitMs());
}

void BrowserGame::hold(bool held) {
    World& w = *world_;
    if (ended() || !w.turns) return;
    w.turns->hold(held);
}

void BrowserGame::back() {
    World& w = *world_;
    if (ended()) return;
    // What Back changes is drawn at the next frames, as after a key in the window.
    w.frameClock().wake();
    w.game->lifecycle.sendKey(Key::Back);
    w.game->afterEvent();
    w.describeScreen();
}

std::string BrowserGame::counts() const {
    World& w = *world_;  // the stage's reads are not const
    nlohmann::json answer = {{"steps", w.steps},
                             {"frames", w.framesRun},
                             {"draws", w.turns ? w.turns->draws() : 0},
                             {"rects", w.rectsDrawn},
                             {"presents", w.turns ? w.turns->presents() : 0},
                             {"resting", w.frameClock().resting()},
                             {"moving", nlohmann::json::array()},
                             {"waiting", nlohmann::json::array()}};
    if (w.window)
        for (const std::string& name : w.window->stageRenderer().shownWaiting()) answer["waiting"].push_back(name);
    if (w.game->stage.tweens().active() > 0) answer["moving"].push_back("(tweens)");
    moving(w.game->stage.root(), "", answer["moving"]);
    return answer.dump();
}

std::string BrowserGame::fetchOrder() const {
    const World& w = *world_;
    nlohmann::json order = nlohmann::json::array();
    std::set<std::string> listed;
    auto add = [&](int picture) {
        if (picture < 1) return;
        char name[32];
        std::snprintf(name, sizeof name, "pictures/%03d", picture);
        if (w.allLate.count(name) && listed.insert(name).second) order.push_back(name);
    };
    // Picture n + 1 is question n's.
    add(w.rootScreen().deck.randomGen.value() + 1);
    for (double n : w.rootScreen().deck.myArray) add(int(n) + 1);
    for (const std::string& name : w.allLate)
        if (listed.insert(name).second) order.push_back(name);
    return order.dump();
}

std::uint32_t BrowserGame::fetchOrderMark() const {
    const RootScreen& root = world_->rootScreen();
    // FNV-1a over the drawn question and the deck's numbers, in order.
    std::uint32_t mark = 2166136261u;
    auto mix = [&mark](std::int64_t v) {
        for (int i = 0; i < 8; ++i) {
            mark ^= std::uint32_t((std::uint64_t(v) >> (8 * i)) & 0xff);
            mark *= 16777619u;
        }
    };
    mix(root.deck.randomGen.value());
    mix(std::int64_t(root.deck.myArray.size()));
    for (double n : root.deck.myArray) mix(std::int64_t(n));
    return mark;
}

void BrowserGame::fileArrived(const std::string& name) {
    World& w = *world_;
    w.late.erase(stemOf(name));
    if (!w.window || ended()) return;
    const size_t shownBefore = w.window->stageRenderer().shownWaiting().size();
    w.window->stageRenderer().arrived(name);
    if (w.window->stageRenderer().shownWaiting().size() != shownBefore) w.frameClock().wake();
}

std::string BrowserGame::lastTap() const { return world_->lastTap; }

std::string BrowserGame::describe(const std::string& path) const {
    const World& w = *world_;
    const size_t dot = path.find('.');
    rt::ClipPtr top = w.rootScreen().rootObject(path.substr(0, dot));
    if (!top) top = w.game->stage.root().childPtr(path.substr(0, dot));  // what the stand-ins show
    const rt::Clip* c = top && dot != std::string::npos ? top->find(path.substr(dot + 1)) : top.get();
    nlohmann::json answer = {{"exists", c != nullptr}, {"shown", false}, {"frame", nullptr}, {"text", nullptr}};
    if (!c) return answer.dump();
    bool shown = w.game->stage.root().contains(c);
    for (const rt::Clip* a = c; a && shown; a = a->parent()) shown = a->visible();
    answer["shown"] = shown;
    answer["frame"] = c->currentFrame();
    if (c->text()) answer["text"] = *c->text();
    const rt::Rect b = rt::Stage::stageBounds(*c);
    answer["bounds"] = {{"x", b.x}, {"y", b.y}, {"width", b.w}, {"height", b.h}};
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tob
