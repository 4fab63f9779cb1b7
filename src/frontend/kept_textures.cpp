/*
 * Looks up textures by colour, by source and size, or by output size, and makes them on a miss.
 * The first two draw into the new texture at once, then put back the render target and the
 * caller's clip, which switching targets can lose. The pointers handed out stay owned by the
 * caches and last only until an entry is evicted, dropped or replaced.
 */
#include "frontend/kept_textures.h"

#include <algorithm>

namespace tob {

SDL_Texture* SolidTextures::get(SDL_Renderer* renderer, SDL_Color c, const SDL_Rect* clip) {
    // Alpha is left out of the key: red 1, green 2, blue 3 gives 0x010203 at any opacity.
    const std::uint32_t rgb = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    for (auto it = solids_.begin(); it != solids_.end(); ++it)
        if (it->first == rgb) {
            solids_.splice(solids_.begin(), solids_, it);
            return it->second.get();
        }
    if (failed_) return nullptr;
    Texture tex(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kW, kH));
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (!tex || SDL_SetRenderTarget(renderer, tex.get()) != 0) {
        // From here on colours already kept are still found, but no new one is tried.
        failed_ = true;
        return nullptr;
    }
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, previous);
    if (clip) SDL_RenderSetClipRect(renderer, clip);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    if (solids_.size() >= kCount) solids_.pop_back();
    solids_.emplace_front(rgb, std::move(tex));
    return solids_.front().second.get();
}

SDL_Texture* ScaledCopies::get(SDL_Renderer* renderer, SDL_Texture* tex, const SDL_Rect& src, int w, int h,
                               std::uint64_t now, bool targetsWork, const SDL_Rect* clip) {
    for (Copy& e : copies_)
        if (e.from == tex && e.src.x == src.x && e.src.y == src.y && e.src.w == src.w && e.src.h == src.h && e.w == w &&
            e.h == h) {
            e.lastUsed = now;
            return e.texture.get();
        }
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // One copy may take at most half the budget: 1024 x 1024 is exactly 4 MiB and passes, one more
    // row does not.
    if (!targetsWork || bytes > kBytes / 2) return nullptr;
    Texture out(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!out) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, out.get()) != 0) {
        out.reset();
        if (clip) SDL_RenderSetClipRect(renderer, clip);
        return nullptr;
    }
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;
    SDL_GetTextureBlendMode(tex, &blend);
    SDL_GetTextureAlphaMod(tex, &alpha);
    // Pixels go over unblended and at full alpha, so the source's current fade is not baked into
    // the copy.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(tex, 255);
    const SDL_Rect dst{0, 0, w, h};
    SDL_RenderCopy(renderer, tex, &src, &dst);
    SDL_SetTextureBlendMode(tex, blend);
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_SetRenderTarget(renderer, previous);
    if (clip) SDL_RenderSetClipRect(renderer, clip);
    // The new copy counts before it is added: with 8 MiB kept, 1 MiB more evicts the least
    // recently used until the sum fits.
    size_t kept = bytes;
    for (const Copy& e : copies_) kept += size_t(e.w) * size_t(e.h) * 4;
    while (!copies_.empty() && kept > kBytes) {
        auto oldest = std::min_element(copies_.begin(), copies_.end(),
                                       [](const Copy& a, const Copy& b) { return a.lastUsed < b.lastUsed; });
        kept -= size_t(oldest->w) * size_t(oldest->h) * 4;
        copies_.erase(oldest);
    }
    SDL_Texture* made = out.get();
    copies_.push_back(Copy{tex, src, w, h, std::move(out), now});
    return made;
}

// Copies are matched by the source's address, so a new texture at a reused address would find
// stale ones unless they are dropped.
void ScaledCopies::drop(SDL_Texture* from) {
    copies_.erase(
        std::remove_if(copies_.begin(), copies_.end(), [from](const Copy& c) { return !from || c.from == from; }),
        copies_.end());
}

SDL_Texture* KeptCanvas::get(SDL_Renderer* renderer, int w, int h, bool& made) {
    made = false;
    if (canvas_ && w_ == w && h_ == h) return canvas_.get();
    // The old canvas goes first, so the two never take memory together.
    canvas_.reset();
    canvas_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    w_ = w;
    h_ = h;
    // Set even when creation failed and null is returned; the next call then tries again.
    made = true;
    if (canvas_) SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
    return canvas_.get();
}

}  // namespace tob
