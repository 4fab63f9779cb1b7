#pragma once
// Small caches of textures the renderer makes for itself, each owning what it made:
// textures in one colour that translucent fills are copied from, stretched copies of
// pictures and texts, and the kept canvas drawn into where the output forgets.
#include <SDL.h>

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "frontend/sdl_handles.h"

namespace tob {

// Textures without alpha all in one colour, kW x kH, the most recently used kept.
class SolidTextures {
public:
    static constexpr int kW = 512, kH = 64;
    static constexpr size_t kCount = 48;
    // The texture in c's colour, made when not kept; nullptr once making one failed.
    // Making one draws into it: clip is the clip rectangle to put back after (or null).
    SDL_Texture* get(SDL_Renderer* renderer, SDL_Color c, const SDL_Rect* clip);
    size_t size() const { return solids_.size(); }
    void clear() { solids_.clear(); }

private:
    std::list<std::pair<std::uint32_t, Texture>> solids_;  // most recently used first
    bool failed_ = false;
};

// The part src of a texture stretched to w x h, made once and kept while their pixels
// stay within kBytes, the least recently used going first.
class ScaledCopies {
public:
    static constexpr size_t kBytes = size_t(8) << 20;
    // nullptr when it cannot be made (no render targets, too large). Making one draws
    // into it: clip is the clip rectangle to put back after (or null).
    SDL_Texture* get(SDL_Renderer* renderer, SDL_Texture* from, const SDL_Rect& src, int w, int h, std::uint64_t now,
                     bool targetsWork, const SDL_Rect* clip);
    // Lets go of the copies of from; nullptr: all of them.
    void drop(SDL_Texture* from);

private:
    struct Copy {
        SDL_Texture* from;
        SDL_Rect src;
        int w, h;
        Texture texture;
        std::uint64_t lastUsed;
    };
    std::vector<Copy> copies_;
};

// A texture of the output's size that keeps what was drawn between draws.
class KeptCanvas {
public:
    // The canvas of w x h; made tells that it is new (and holds nothing yet).
    SDL_Texture* get(SDL_Renderer* renderer, int w, int h, bool& made);
    void clear() { canvas_.reset(); }

private:
    Texture canvas_;
    int w_ = 0, h_ = 0;
};

}  // namespace tob
