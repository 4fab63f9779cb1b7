/*
 * Closes fonts for their holders and calls TTF_Quit only if TTF_Init worked.
 */
#include "frontend/sdl_handles.h"

#include <SDL_ttf.h>

namespace tob {

void SdlRelease::operator()(TTF_Font* f) const { TTF_CloseFont(f); }

TtfLibrary::TtfLibrary() : ready_(TTF_Init() == 0) {}

TtfLibrary::~TtfLibrary() {
    if (ready_) TTF_Quit();
}

}  // namespace tob
