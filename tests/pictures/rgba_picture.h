#pragma once
// A picture file read into its pixels, one RGBA colour each, row by row: what the
// checks of the game's screenshots and icons look at.
#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

namespace testpictures {

struct RgbaPicture {
    int w = 0, h = 0;
    std::vector<SDL_Colour> px;
    const SDL_Colour& at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Reads the file (any kind SDL_image decodes); on failure says why and leaves out alone.
inline bool loadRgba(const std::string& path, RgbaPicture& out, std::string& why) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        why = SDL_GetError();
        return false;
    }
    out.w = s->w;
    out.h = s->h;
    out.px.resize(size_t(s->w) * size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = row + size_t(x) * 4;
            out.px[size_t(y) * size_t(s->w) + size_t(x)] = SDL_Colour{p[0], p[1], p[2], p[3]};
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace testpictures
