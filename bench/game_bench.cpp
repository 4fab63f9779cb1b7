// What a player's actions cost: a tap through the display tree, a store commit, a
// correct answer on a full deck with the real store on disk, the level tally, one
// display frame of the game screen (update and draw), and a whole game of 200 levels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/headless_world.h"
#include "driver/script_driver.h"
#include "frontend/offscreen.h"
#include "frontend/stage_renderer.h"
#include "platform/file_store.h"
#include "platform/peak_index.h"
#include "platform/sound_file.h"
#include "runtime/clip.h"

namespace fs = std::filesystem;

using namespace std::chrono_literals;
namespace {

// The folders the benchmarks' games save into, removed when the run ends.
struct ScratchFolders {
    std::vector<fs::path> made;
    ~ScratchFolders() {
        std::error_code ec;
        for (const auto& dir : made) fs::remove_all(dir, ec);
    }
};

std::string scratch(const std::string& tag) {
    static ScratchFolders folders;
    fs::path dir = fs::temp_directory_path() / ("tobrenna-bench-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(dir);
    folders.made.push_back(dir);
    return dir.string();
}

void BM_TapThroughFiveLevelsWithTenListeners(benchmark::State& state) {
    std::vector<rt::ClipPtr> chain{rt::Clip::createEmpty("stage")};
    for (int i = 1; i < 5; ++i) {
        chain.push_back(rt::Clip::createEmpty("c" + std::to_string(i)));
        chain[size_t(i - 1)]->addChild(chain.back());
    }
    long calls = 0;
    for (int i = 0; i < 10; ++i)
        chain[size_t(i % 5)]->on(rt::ev::Click, "h" + std::to_string(i), [&calls](rt::Event&) { ++calls; });
    for (auto _ : state) {
        rt::Event e{rt::ev::Click, chain.back(), nullptr, {}, true};
        rt::dispatchBubbling(e);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TapThroughFiveLevelsWithTenListeners);

void BM_StoreCommit(benchmark::State& state) {
    tob::FileStoreProvider provider(scratch("commit"), {});
    auto store = provider.open("tobrenna-");
    std::vector<double> deck;
    for (int i = 1; i <= 200; ++i) deck.push_back(i);
    double level = 0;
    for (auto _ : state) {
        store->set("storedmyArray", deck);
        store->set("storedLevel", ++level);
        store->commit();
        provider.flushAll();
    }
}
BENCHMARK(BM_StoreCommit)->Unit(benchmark::kMicrosecond);

// The driver's store command on a store of many keys (a hand-made or hostile file).
void BM_DriverStoreOfManyKeys(benchmark::State& state) {
    const std::string dir = scratch("store-keys");
    fs::create_directories(dir);
    {
        std::ofstream f(fs::path(dir) / "tobrenna-.store");
        for (long i = 0; i < state.range(0); ++i) f << "k" << 1000000 + i << " = " << i << "\n";
        f << "# end\n";
    }
    tob::HeadlessOptions o;
    o.dataDir = dir;
    tob::HeadlessWorld world(o);
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    for (auto _ : state) {
        out.str({});
        driver.runLine("store");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DriverStoreOfManyKeys)
    ->RangeMultiplier(4)
    ->Range(5000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

struct Playing {
    tob::HeadlessWorld world;
    explicit Playing(const std::string& dir) : world(options(dir)) {
        world.launch();
        world.advance(700ms);
        tap("Titlescreen.play_btn");
        world.advance(3700ms);
        tap("PRELOADER.closeAd");
    }
    static tob::HeadlessOptions options(const std::string& dir) {
        tob::HeadlessOptions o;
        o.dataDir = dir;
        return o;
    }
    void tap(const std::string& path) {
        size_t dot = path.find('.');
        rt::Clip* c = world.root->rootObject(path.substr(0, dot))->find(path.substr(dot + 1));
        world.stage.tap(c->shared_from_this());
        world.afterEvent();
    }
};

void BM_CorrectAnswerOnAFullDeck(benchmark::State& state) {
    Playing p(scratch("answer"));
    std::vector<double> full;
    for (int i = 1; i <= 200; ++i) full.push_back(i);
    for (auto _ : state) {
        state.PauseTiming();
        p.world.root->deck.myArray = full;
        state.ResumeTiming();
        p.tap("GAME.variante.varianta_corecta");  // 200 swaps with their store writes, the draw, the layout
    }
}
BENCHMARK(BM_CorrectAnswerOnAFullDeck)->Unit(benchmark::kMicrosecond);

void BM_LevelTally(benchmark::State& state) {
    Playing p(scratch("tally"));
    for (auto _ : state) {
        p.world.root->tally.delaycorrect();
        p.world.afterEvent();
    }
}
BENCHMARK(BM_LevelTally)->Unit(benchmark::kMicrosecond);

void BM_GameScreenFrameUpdate(benchmark::State& state) {
    Playing p(scratch("frame"));
    for (auto _ : state) p.world.stage.frame();
}
BENCHMARK(BM_GameScreenFrameUpdate)->Unit(benchmark::kMicrosecond);

// A Tab press on the game screen: every control that takes taps is checked for a finger's
// reach, sorted into screen order, and the ring moves.
void BM_TabOnTheGameScreen(benchmark::State& state) {
    Playing p(scratch("tab"));
    for (auto _ : state) {
        p.world.lifecycle.sendKey(tob::Key::Tab);
        p.world.afterEvent();
    }
}
BENCHMARK(BM_TabOnTheGameScreen)->Unit(benchmark::kMicrosecond);

// A display frame while the focus ring shows: the ring follows its control.
void BM_GameScreenFrameWithTheFocusRing(benchmark::State& state) {
    Playing p(scratch("ring"));
    p.world.lifecycle.sendKey(tob::Key::Tab);
    for (auto _ : state) p.world.stage.frame();
}
BENCHMARK(BM_GameScreenFrameWithTheFocusRing)->Unit(benchmark::kMicrosecond);

// A display frame on the title screen (its level meter moves every frame), update only.
void BM_TitleFrameUpdate(benchmark::State& state) {
    tob::HeadlessWorld world(Playing::options(scratch("title-frame")));
    world.launch();
    world.advance(700ms);
    for (auto _ : state) world.stage.frame();
}
BENCHMARK(BM_TitleFrameUpdate)->Unit(benchmark::kMicrosecond);

// Draws the stage once, then times each frame as `step` moves it on and the renderer
// draws what changed, on a software renderer over a stage-sized surface.
void drawEachFrame(benchmark::State& state, tob::HeadlessWorld& world, const std::function<void()>& step) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    {
        tob::StageRenderer renderer(r, world.paths);
        renderer.draw(world.stage, 1280, 800);
        size_t drawn = 0;
        for (auto _ : state) {
            step();
            renderer.draw(world.stage, 1280, 800);
            drawn += renderer.drawnRects();
        }
        state.counters["rectsPerFrame"] = double(drawn) / double(state.iterations());
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

// A display frame on the title screen drawn: the level meter's bars change every frame.
void BM_TitleFrameDrawn(benchmark::State& state) {
    tob::HeadlessWorld world(Playing::options(scratch("title-drawn")));
    world.launch();
    world.advance(700ms);
    drawEachFrame(state, world, [&] { world.advance(rt::Duration(1000.0 / 60)); });
}
BENCHMARK(BM_TitleFrameDrawn)->Unit(benchmark::kMicrosecond);

// A virtual hour through the driver's advance: 216 000 display frames and their timers,
// on the title screen and on the game screen at rest.
void BM_DriverAdvanceHour(benchmark::State& state) {
    const bool onGame = state.range(0) == 1;
    Playing p(scratch(onGame ? "hour-game" : "hour-game-first"));
    tob::HeadlessWorld title(Playing::options(scratch("hour-title")));
    title.launch();
    title.advance(700ms);
    tob::HeadlessWorld& world = onGame ? p.world : title;
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    for (auto _ : state) {
        out.str({});
        driver.runLine("advance 3600000");
    }
    state.SetLabel(onGame ? "game screen" : "title");
}
BENCHMARK(BM_DriverAdvanceHour)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GameScreenFrameDrawn(benchmark::State& state) {
    Playing p(scratch("draw"));
    drawEachFrame(state, p.world, [&] { p.world.stage.frame(); });
}
BENCHMARK(BM_GameScreenFrameDrawn)->Unit(benchmark::kMillisecond);

// The game screen at rest (tutorial card read, countdown over): the frame's update and
// a draw that finds nothing changed.
void BM_GameScreenAtRest(benchmark::State& state) {
    Playing p(scratch("rest"));
    p.world.advance(8000ms);
    drawEachFrame(state, p.world, [&] { p.world.stage.frame(); });
}
BENCHMARK(BM_GameScreenAtRest)->Unit(benchmark::kMicrosecond);

// A house interstitial at rest over the result panel (answered while the ad loaded), as
// the window game shows it: the frame's update and a draw that finds nothing changed.
void BM_InterstitialAtRest(benchmark::State& state) {
    tob::HeadlessOptions o = Playing::options(scratch("interstitial"));
    o.localServices = true;
    tob::HeadlessWorld world(o);
    std::ostringstream out;
    tob::ScriptDriver driver(world, out);
    world.launch();
    std::string script =
        "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n"
        "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
        "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
        "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\ntap GAME.greatJob.next_photo\n";
    for (int level = 1; level < 8; ++level)
        script += "tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo\n";
    script += "tap GAME.variante.varianta_corecta\nadvance 8000\n";
    std::istringstream in(script);
    driver.run(in);
    if (!world.localServices->houseAds().interstitial()) state.SkipWithError("no interstitial shows");
    drawEachFrame(state, world, [&] { world.stage.frame(); });
}
BENCHMARK(BM_InterstitialAtRest)->Unit(benchmark::kMicrosecond);

// A screenshot through one warm renderer, as --render takes them, without the PNG.
void BM_WarmScreenshotDraw(benchmark::State& state) {
    Playing p(scratch("shot"));
    tob::OffscreenCanvas canvas(p.world.paths);
    canvas.pixels(p.world.stage);
    for (auto _ : state) {
        p.world.advance(500ms);
        benchmark::DoNotOptimize(canvas.pixels(p.world.stage).size());
    }
}
BENCHMARK(BM_WarmScreenshotDraw)->Unit(benchmark::kMillisecond);

// The screenshots of a scripted game through 18 levels, as --render takes them with its
// one warm renderer: each drawn after the moves before it (the first one cold, with the
// pictures, fonts and shapes read), then encoded as a PNG, the two timed apart.
void BM_ScreenshotsThroughAGame(benchmark::State& state) {
    const std::string shots = scratch("shots");
    std::ostringstream s;
    s << "advance 700\nscreenshot a\ntap Titlescreen.play_btn\nadvance 1500\nscreenshot a\nadvance 2200\n"
         "tap PRELOADER.closeAd\nadvance 2100\nscreenshot a\ntap GAME.TUTORIAL.tut1.close_tutorial1\n"
         "tap GAME.TUTORIAL.tut2.close_tutorial2\ntap GAME.TUTORIAL.tut3.close_tutorial3\n"
         "tap GAME.variante.varianta_corecta\nadvance 1100\nscreenshot a\ntap GAME.TUTORIAL.tut5.close_tutorial5\n"
         "advance 3600\nscreenshot a\ntap GAME.greatJob.next_photo\n";
    for (int level = 1; level <= 18; ++level) {
        s << "advance 400\nscreenshot a\ntap GAME.variante.varianta_corecta\nadvance 700\nscreenshot a\n"
             "advance 3500\nscreenshot a\ntap GAME.greatJob.next_photo\nadvance 200\nscreenshot a\n";
        if ((level + 1) % 8 == 0) s << "ad dismissed\nadvance 100\nscreenshot a\n";
        if ((level + 1) % 18 == 0) s << "tap GAME.review.later\nadvance 100\nscreenshot a\n";
    }
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double first = 0, drawn = 0, slowest = 0, encoded = 0;
    std::uint64_t shapesMade = 0, picturesRead = 0;
    int n = 0;
    for (auto _ : state) {
        tob::HeadlessWorld world(Playing::options(shots + "-data"));
        tob::OffscreenCanvas canvas(world.paths);
        n = 0;
        drawn = slowest = encoded = 0;
        auto shoot = [&](rt::Stage& stage, const std::string&, std::string* why) {
            const Clock::time_point t0 = Clock::now();
            const bool ok = !canvas.pixels(stage, why).empty();
            const Clock::time_point t1 = Clock::now();
            // Nothing changed since: this draw is empty and the time is the PNG's.
            const bool saved = ok && canvas.savePng(stage, shots + ".png", why);
            const double draw = ms(t1 - t0);
            if (n++ == 0)
                first = draw;
            else {
                drawn += draw;
                slowest = std::max(slowest, draw);
            }
            encoded += ms(Clock::now() - t1);
            return saved;
        };
        std::ostringstream out;
        tob::ScriptDriver driver(world, out, shoot);
        world.launch();
        std::istringstream in(s.str());
        driver.run(in);
        if (out.str().find("\"error\"") != std::string::npos) state.SkipWithError(out.str().c_str());
        shapesMade = canvas.renderer() ? canvas.renderer()->shapeRasterizations() : 0;
        picturesRead = canvas.renderer() ? canvas.renderer()->imageLoads() : 0;
    }
    state.counters["shots"] = n;
    state.counters["firstDrawMs"] = first;
    state.counters["drawMs"] = n > 1 ? drawn / (n - 1) : 0;
    state.counters["slowestDrawMs"] = slowest;
    state.counters["pngMs"] = n > 0 ? encoded / n : 0;
    state.counters["shapesMade"] = double(shapesMade);
    state.counters["picturesRead"] = double(picturesRead);
}
BENCHMARK(BM_ScreenshotsThroughAGame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeGame(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        Playing p(scratch("whole" + std::to_string(round++)));
        p.tap("GAME.TUTORIAL.tut1.close_tutorial1");
        p.tap("GAME.TUTORIAL.tut2.close_tutorial2");
        p.tap("GAME.TUTORIAL.tut3.close_tutorial3");
        p.tap("GAME.variante.varianta_corecta");
        p.world.advance(1100ms);
        p.tap("GAME.TUTORIAL.tut5.close_tutorial5");
        p.world.advance(3600ms);
        p.tap("GAME.greatJob.next_photo");
        for (int level = 1; level <= 200; ++level) {
            p.tap("GAME.variante.varianta_corecta");
            p.world.advance(4200ms);
            p.tap("GAME.greatJob.next_photo");
            if ((level + 1) % 8 == 0 && p.world.ads.onScreenDismissed) p.world.ads.onScreenDismissed();
            if ((level + 1) % 18 == 0) p.tap("GAME.review.later");
        }
        benchmark::DoNotOptimize(p.world.root->scoring.final_score);
    }
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    SDL_Init(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SDL_Quit();
    return 0;
}

// The level meter's question, twice a display frame: the loudest sample of 50 ms of the
// music, at successive frames' positions through the whole piece; by scanning the samples
// (0) and from the peak index (1).
void BM_MusicPeakOfAFrame(benchmark::State& state) {
    auto music = std::make_shared<const tob::PcmClip>(
        tob::loadSoundFile(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/sounds/music.wav"));
    const tob::PeakIndex index(music);
    const bool indexed = state.range(0) == 1;
    const double length = music->durationMs();
    double at = 0, sum = 0;
    for (auto _ : state) {
        for (int ch = 0; ch < 2; ++ch)
            sum += indexed ? index.peak(ch, rt::Duration(at), 50ms) : music->peak(ch, rt::Duration(at), 50ms);
        at += 1000.0 / 60;
        if (at > length) at = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetLabel(indexed ? "peak index" : "sample scan");
    state.counters["index_bytes"] = double(index.bytes());
}
BENCHMARK(BM_MusicPeakOfAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
