#pragma once
// Draws the display tree with SDL: every shape, picture and text field as
// triangles through SDL_RenderGeometry, so any rotation and scale of a clip shows
// as it should. The stage is stretched to fill the output ("exactFit").
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/tessellate.h"
#include "runtime/content_paths.h"
#include "runtime/stage.h"

typedef struct _TTF_Font TTF_Font;

namespace tob {

class StageRenderer {
public:
    StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    // Clears the output and draws the stage stretched to outW x outH pixels.
    void draw(rt::Stage& stage, int outW, int outH);
    size_t cachedTextures() const { return images_.size() + texts_.size(); }
    size_t cachedImages() const { return images_.size(); }
    size_t cachedTexts() const { return texts_.size(); }

    // At most this many picture textures are kept; the least recently drawn go first.
    void setImageCacheLimit(size_t n) { imageLimit_ = n == 0 ? 1 : n; }
    // Where problems (a missing picture or font) are reported, once each. Default: SDL_Log.
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // Pictures drawn so far that had to be read from disk (a measure of cache misses).
    std::uint64_t imageLoads() const { return imageLoads_; }

private:
    struct ImageEntry {
        SDL_Texture* texture = nullptr;
        std::list<std::string>::iterator order;
    };
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };

    void drawClip(const rt::Clip& clip, const rt::Matrix& parent, double parentAlpha);
    void drawGraphic(const rt::Graphic& g, int frame, const rt::Matrix& m, double alpha);
    void drawText(const rt::Clip& clip, const rt::Matrix& m, double alpha);
    void fillTriangles(const Triangles& t, const rt::Matrix& m, SDL_Color color);
    void texturedQuad(SDL_Texture* tex, const rt::Point corners[4], const SDL_FPoint uv[4], const rt::Matrix& m,
                      SDL_Color color);
    void useTexture(SDL_Texture* tex);
    void flush();

    SDL_Texture* image(const std::string& relative);
    TTF_Font* font(const std::string& role, bool bold, int pixelSize);
    void logOnce(const std::string& key, const std::string& line);

    SDL_Renderer* renderer_;
    rt::ContentPaths paths_;
    std::function<void(const std::string&)> log_;
    std::set<std::string> reported_;

    // Pending triangles sharing one texture (or none), drawn in one call.
    std::vector<SDL_Vertex> verts_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;
    Triangles scratch_;

    std::unordered_map<std::string, ImageEntry> images_;
    std::list<std::string> imageOrder_;   // most recently used first
    size_t imageLimit_ = 48;
    std::set<std::string> missingImages_;
    std::uint64_t imageLoads_ = 0;

    std::unordered_map<std::string, TextEntry> texts_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> missingFonts_;
    std::uint64_t drawCount_ = 0;
    bool ttfReady_ = false;
};

}  // namespace tob
