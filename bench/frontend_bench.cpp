// The front end's cost per display frame: moving a 300-object tree on by one frame,
// and drawing it at 1280x800 with the software renderer, with the shapes kept
// between draws (filled, or as triangles as on an accelerated renderer) or not, and
// on the window's accelerated renderer; and the limiter at the end of the sound's mix.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontend/mix_limiter.h"
#include "frontend/stage_renderer.h"
#include "runtime/library.h"

namespace {

// 30 panels of 9 children (a card, a badge, a star, a line, a label...), all playing
// or moving, make 300 objects with the panels and the holder.
const char* kTree = R"({
  "Card":  { "frames": 10, "graphics": [
      { "rect": [0, 0, 180, 110], "radius": 14, "fill": "#f3ead8", "stroke": "#c9a66b", "strokeWidth": 3 },
      { "rect": [10, 10, 40, 40], "fill": "#3a7d44", "frames": [1, 10], "to": { "rect": [130, 10, 40, 40] } } ] },
  "Badge": { "graphics": [ { "ellipse": [-16, -16, 32, 32], "fill": "#6fa8dc", "stroke": "#0b5394", "strokeWidth": 2 } ] },
  "Star":  { "graphics": [ { "polygon": [0,-20, 6,-7, 20,-6, 9,3, 12,17, 0,9, -12,17, -9,3, -20,-6, -6,-7],
                             "fill": "#f2b632" } ] },
  "Rule":  { "graphics": [ { "line": [0, 0, 60, 8, 120, 0], "stroke": "#20324a", "strokeWidth": 3 } ] },
  "Panel": { "children": [
      { "name": "card", "clip": "Card" },
      { "name": "badge", "clip": "Badge", "x": 160, "y": 20 },
      { "name": "star1", "clip": "Star", "x": 30, "y": 80 },
      { "name": "star2", "clip": "Star", "x": 70, "y": 80, "scale": 0.8 },
      { "name": "star3", "clip": "Star", "x": 110, "y": 80, "rotation": 20 },
      { "name": "rule", "clip": "Rule", "x": 20, "y": 60 },
      { "name": "dot", "clip": "Badge", "x": 20, "y": 20, "scale": 0.4, "alpha": 0.6 },
      { "name": "title", "text": "Question", "style": { "size": 18, "color": "#20324a", "width": 120, "height": 24 },
        "x": 50, "y": 14 },
      { "name": "score", "text": "3 – 1", "style": { "font": "display", "size": 16, "color": "#3a7d44",
        "align": "right", "width": 60, "height": 22 }, "x": 110, "y": 86 } ] }
})";

struct Tree {
    Tree() : stage(loop, 1280, 800) {
        library.loadText(kTree, "bench");
        holder = rt::Clip::createEmpty("holder", &library);
        stage.root().addChild(holder);
        for (int i = 0; i < 30; ++i) {
            auto panel = rt::Clip::create("panel" + std::to_string(i), &library.get("Panel"), &library);
            panel->setX(20 + (i % 6) * 205);
            panel->setY(20 + (i / 6) * 150);
            panel->on(rt::ev::EnterFrame, "spin", [p = panel.get()](rt::Event&) {
                rt::Clip* star = p->child("star3");
                star->setRotation(star->rotation() + 4);
            });
            holder->addChild(panel);
        }
    }
    int objects() const {
        int n = 0;
        std::function<void(const rt::Clip&)> count = [&](const rt::Clip& c) {
            ++n;
            for (auto& k : c.children()) count(*k);
        };
        count(*holder);
        return n;
    }
    rt::Library library;
    rt::EventLoop loop;
    rt::Stage stage;
    rt::ClipPtr holder;
};

void BM_StageFrame(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        tree.loop.advance(rt::Duration(1000.0 / 30));
        tree.stage.frame();
    }
    state.counters["objects"] = tree.objects();
}
BENCHMARK(BM_StageFrame);

// A frame in which nothing changes: the every-frame update and a draw that finds no
// change, on the 300 objects held still.
void BM_RestingFrameUpdateAndDraw(benchmark::State& state) {
    Tree tree;
    for (auto& panel : tree.holder->children()) {
        panel->off(rt::ev::EnterFrame, "spin");
        panel->child("card")->stop();
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        tob::StageRenderer renderer(r, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
        renderer.draw(tree.stage, 1280, 800);
        size_t drawn = 0;
        for (auto _ : state) {
            tree.stage.frame();
            renderer.draw(tree.stage, 1280, 800);
            drawn += renderer.drawnRects();
        }
        if (drawn != 0) state.SkipWithError("a resting frame drew something");
        state.counters["objects"] = tree.objects();
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_RestingFrameUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// One text changing on every frame over the still tree, as a counter does; the
// argument is the text's box width: the cost follows it, not the stage.
void BM_OneTextChanges(benchmark::State& state) {
    Tree tree;
    for (auto& panel : tree.holder->children()) {
        panel->off(rt::ev::EnterFrame, "spin");
        panel->child("card")->stop();
    }
    rt::ClipPtr counter = rt::Clip::createEmpty("counter", &tree.library);
    counter->setTextStyle(rt::TextStyle{});
    rt::TextStyle style = *counter->textStyle();
    style.width = double(state.range(0));
    style.height = 40;
    style.size = 28;
    counter->setTextStyle(style);
    counter->setX(10);
    counter->setY(740);
    tree.stage.root().addChild(counter);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        tob::StageRenderer renderer(r, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
        int n = 0;
        for (auto _ : state) {
            counter->setText(std::string(size_t(state.range(0) / 40), char('0' + n++ % 10)));
            tree.stage.frame();
            renderer.draw(tree.stage, 1280, 800);
            SDL_RenderFlush(r);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_OneTextChanges)->Arg(80)->Arg(320)->Arg(1280)->Unit(benchmark::kMicrosecond);

// Resident memory of the process, in bytes.
double residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Shapes kept as the software renderer keeps them (the pixels they cover, filled),
// as an accelerated one does (triangles), and with nothing kept (triangles made
// afresh each time, as the renderer once drew everything).
enum class Way { Filled, KeptTriangles, Triangles };

void softwareDraw(benchmark::State& state, Way way) {
    Tree tree;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        tob::StageRenderer renderer(r, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
        if (way == Way::KeptTriangles) renderer.setFillShapes(false);
        if (way == Way::Triangles) renderer.setShapeCache(false);
        for (auto _ : state) {
            tree.stage.frame();
            renderer.draw(tree.stage, 1280, 800);
            SDL_RenderFlush(r);
        }
        state.counters["objects"] = tree.objects();
        state.counters["shapes"] = double(renderer.cachedShapes());
        state.counters["shapeKB"] = double(renderer.cachedShapeBytes()) / 1024;
        state.counters["solids"] = double(renderer.cachedSolids());
        state.counters["residentMB"] = residentBytes() / (1 << 20);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

void BM_SoftwareDraw1280x800(benchmark::State& state) { softwareDraw(state, Way::Filled); }
BENCHMARK(BM_SoftwareDraw1280x800)->Unit(benchmark::kMillisecond);

void BM_SoftwareDraw1280x800KeptTriangles(benchmark::State& state) { softwareDraw(state, Way::KeptTriangles); }
BENCHMARK(BM_SoftwareDraw1280x800KeptTriangles)->Unit(benchmark::kMillisecond);

void BM_SoftwareDraw1280x800Triangles(benchmark::State& state) { softwareDraw(state, Way::Triangles); }
BENCHMARK(BM_SoftwareDraw1280x800Triangles)->Unit(benchmark::kMillisecond);

// The same on the window's renderer, accelerated when the machine has one (run under
// a display, e.g. xvfb-run); skipped without a display.
void windowDraw(benchmark::State& state, bool keep) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 800, SDL_WINDOW_HIDDEN);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        state.SkipWithError("no accelerated renderer");
    } else {
        Tree tree;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r, &info);
        state.SetLabel(info.name);
        {
            tob::StageRenderer renderer(r, rt::ContentPaths{{TOBRENNA_TEST_CONTENT_DIR}});
            renderer.setShapeCache(keep);
            std::uint32_t pixel = 0;
            for (auto _ : state) {
                tree.stage.frame();
                renderer.draw(tree.stage, 1280, 800);
                // Waits for the drawing to finish.
                const SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            }
            benchmark::DoNotOptimize(pixel);
        }
        SDL_DestroyRenderer(r);
    }
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_WindowDraw1280x800(benchmark::State& state) { windowDraw(state, true); }
BENCHMARK(BM_WindowDraw1280x800)->Unit(benchmark::kMillisecond);

void BM_WindowDraw1280x800Triangles(benchmark::State& state) { windowDraw(state, false); }
BENCHMARK(BM_WindowDraw1280x800Triangles)->Unit(benchmark::kMillisecond);

// The end of the sound's mix, one device block (1024 stereo frames, 23 ms): beside its
// anchor, SDL's adding of one playing channel into the block (what the mixer does for
// each sound that plays), the limiter with nothing to do and the limiter at work.
std::vector<std::int16_t> toneBlock(double amplitude) {
    std::vector<std::int16_t> block(2048);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::int16_t(amplitude * 32767 * ((i / 2) % 100 < 50 ? 1 : -1) * (double((i / 2) % 50) / 50.0));
    return block;
}

void BM_MixOneChannelIntoABlock(benchmark::State& state) {
    const std::vector<std::int16_t> sound = toneBlock(0.1);
    std::vector<std::int16_t> block(sound.size());
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0);
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(block.data()), reinterpret_cast<const Uint8*>(sound.data()),
                           AUDIO_S16SYS, Uint32(block.size() * 2), SDL_MIX_MAXVOLUME);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_MixOneChannelIntoABlock)->Unit(benchmark::kMicrosecond);

void limitBlocks(benchmark::State& state, double amplitude) {
    tob::MixLimiter limiter(2, 44100);
    const std::vector<std::int16_t> sound = toneBlock(amplitude);
    std::vector<std::int16_t> block = sound;
    for (int i = 0; i < 20; ++i) limiter.process(block.data(), block.size() / 2);  // settled
    for (auto _ : state) {
        block = sound;
        limiter.process(block.data(), block.size() / 2);
        benchmark::DoNotOptimize(block.data());
    }
}
void BM_LimitABlockWithNothingToLimit(benchmark::State& state) { limitBlocks(state, 0.1); }
BENCHMARK(BM_LimitABlockWithNothingToLimit)->Unit(benchmark::kMicrosecond);
void BM_LimitABlockOverTheCeiling(benchmark::State& state) { limitBlocks(state, 0.9); }
BENCHMARK(BM_LimitABlockOverTheCeiling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
