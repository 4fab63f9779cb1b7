#pragma once
// The pictures the renderer has read, as textures: at most so many, and at most so many
// bytes of their pixels, the least recently drawn going first (one always stays,
// whatever its size); a picture no clip shows any more is let go a little after. A
// picture that cannot be read is reported once and not asked for again; one still on
// its way (the browser fetches most of them after the game has started) is asked for
// at every draw until it arrives.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "frontend/once_log.h"
#include "frontend/sdl_handles.h"
#include "runtime/clip.h"
#include "runtime/content_paths.h"

namespace tob {

// The file of one frame of a picture: "%03d" in the pattern stands for the frame.
std::string picturePath(const std::string& pattern, int frame);

class PictureCache {
public:
    struct Picture {
        Texture texture;
        int w = 0, h = 0;
        bool opaque = false;  // no pixel lets anything through
        std::list<std::string>::iterator order;
        std::uint64_t lastUsed = 0;
        std::weak_ptr<const rt::Clip> owner;  // a clip that shows it
    };
    static constexpr size_t kDefaultBytes = size_t(12) << 20;

    PictureCache(SDL_Renderer* renderer, const rt::ContentPaths& paths, OnceLog& log);
    // What the renderer does before a texture is made (draw what is pending) and before
    // one is let go (and what it made of it).
    void setHooks(std::function<void()> beforeMaking, std::function<void(SDL_Texture*)> lettingGo) {
        beforeMaking_ = std::move(beforeMaking);
        lettingGo_ = std::move(lettingGo);
    }
    void setWaiting(std::function<bool(const std::string& relative)> waiting) { waiting_ = std::move(waiting); }

    // The picture, read now if it is not kept; shownBy (may be null) is a clip that shows
    // it, now the draw's count. nullptr when there is none: lastWasWaiting() then tells
    // whether it is on its way.
    const Picture* get(const std::string& relative, const rt::Clip* shownBy, std::uint64_t now);
    bool lastWasWaiting() const { return waitingNow_; }
    // The picture is there now: asked for again even if it was found missing.
    void arrived(const std::string& relative);
    // Lets go of those not used for keepDraws draws that stillShown does not say are on
    // screen still.
    void sweep(std::uint64_t now, std::uint64_t keepDraws,
               const std::function<bool(const std::string&, const Picture&)>& stillShown);
    void clear();

    void setLimit(size_t n) { limit_ = n == 0 ? 1 : n; }
    void setBytesLimit(size_t bytes) { bytesLimit_ = bytes; }
    size_t size() const { return pictures_.size(); }
    size_t bytes() const { return bytes_; }
    // Pictures read from disk so far (a measure of cache misses).
    std::uint64_t loads() const { return loads_; }

private:
    void drop(std::unordered_map<std::string, Picture>::iterator it);

    SDL_Renderer* renderer_;
    rt::ContentPaths paths_;
    OnceLog& log_;
    std::function<void()> beforeMaking_;
    std::function<void(SDL_Texture*)> lettingGo_;
    std::function<bool(const std::string&)> waiting_;
    std::unordered_map<std::string, Picture> pictures_;
    std::list<std::string> order_;  // most recently used first
    size_t limit_ = 48;
    size_t bytesLimit_ = kDefaultBytes;
    size_t bytes_ = 0;
    std::set<std::string> missing_;
    bool waitingNow_ = false;  // the last get() found its picture on its way
    std::uint64_t loads_ = 0;
};

}  // namespace tob
