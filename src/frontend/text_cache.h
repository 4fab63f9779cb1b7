#pragma once
// The texts the renderer has drawn, as textures, each made once for its words, face,
// pixel size, wrap width, alignment and colour and let go when unseen for a while (or
// when too many are kept); and the font faces, one a file, set to each size as it is
// wanted. A face that cannot be read is reported once and not asked for again.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "frontend/once_log.h"
#include "frontend/sdl_handles.h"
#include "runtime/clip.h"
#include "runtime/content_paths.h"

namespace tob {

class TextCache {
public:
    struct Text {
        Texture texture;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
        std::weak_ptr<const rt::Clip> owner;  // a clip that shows it
        std::string text;
    };
    static constexpr size_t kMax = 1000;

    TextCache(SDL_Renderer* renderer, const rt::ContentPaths& paths, OnceLog& log);
    // What the renderer does before a texture is made (draw what is pending) and before
    // one is let go (and what it made of it).
    void setHooks(std::function<void()> beforeMaking, std::function<void(SDL_Texture*)> lettingGo) {
        beforeMaking_ = std::move(beforeMaking);
        lettingGo_ = std::move(lettingGo);
    }
    bool ready() const { return ttf_.ready(); }

    // The text of the clip in style st at px pixels (wrapped at wrapPx, 0: not), made
    // now if it is not kept; now is the draw's count. nullptr when it cannot be drawn.
    const Text* get(const rt::Clip& clip, const rt::TextStyle& st, const std::string& text, int px, int wrapPx,
                    std::uint64_t now);
    // Lets go of those not used for keepDraws draws (and, while more than kMax are kept,
    // of every one not used now) that stillShown does not say are on screen still.
    void sweep(std::uint64_t now, std::uint64_t keepDraws, const std::function<bool(const Text&)>& stillShown);
    void clear() { texts_.clear(); }
    size_t size() const { return texts_.size(); }

private:
    TTF_Font* font(const std::string& role, bool bold, int pixelSize);

    TtfLibrary ttf_;  // first made, last gone: the faces are closed before it ends
    SDL_Renderer* renderer_;
    rt::ContentPaths paths_;
    OnceLog& log_;
    std::function<void()> beforeMaking_;
    std::function<void(SDL_Texture*)> lettingGo_;
    std::unordered_map<std::string, Text> texts_;
    std::map<std::string, std::pair<Font, int>> fonts_;  // by file: the face and the size it is set to
    std::set<std::string> missingFonts_;
    std::string key_;  // the key being looked up, reused
};

}  // namespace tob
