#pragma once
// A small stage built from a content library, and the pixels it draws, for the
// renderer's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"

namespace scenefix {

struct Rgb {
    int r, g, b;
};

// A stage holding one clip made from a small library.
struct Scene {
    explicit Scene(const std::string& json, double w = 200, double h = 100, const std::string& top = "Top")
        : stage(loop, w, h) {
        library.loadText(json, "scene");
        clip = rt::Clip::create("top", &library.get(top), &library);
        stage.root().addChild(clip);
    }
    rt::Library library;
    rt::EventLoop loop;
    rt::Stage stage;
    rt::ClipPtr clip;
};

struct Picture {
    int inked() const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Rgb c = at(x, y); c.r + c.g + c.b > 30) ++n;
        return n;
    }
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    Rgb at(int x, int y) const {
        const std::uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    bool dark(int x, int y) const {
        Rgb c = at(x, y);
        return c.r + c.g + c.b < 30;
    }
    // The smallest rectangle holding every pixel brighter than the background.
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        int count = 0;
        bool empty() const { return count == 0; }
    };
    Box ink(int fromX, int fromY, int toX, int toY) const {
        Box b;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x)
                if (!dark(x, y)) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
        return b;
    }
};

}  // namespace scenefix
