#pragma once
// SDL's objects held by their owner: each is let go when its holder goes, so no cache
// frees them by hand.
#include <SDL.h>

#include <memory>

typedef struct _TTF_Font TTF_Font;

namespace tob {

struct SdlRelease {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const;
};

using Texture = std::unique_ptr<SDL_Texture, SdlRelease>;
using Surface = std::unique_ptr<SDL_Surface, SdlRelease>;
using Font = std::unique_ptr<TTF_Font, SdlRelease>;

// SDL_ttf started for as long as this lives (the faces it opened are closed before).
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
    bool ready() const { return ready_; }

private:
    bool ready_;
};

}  // namespace tob
