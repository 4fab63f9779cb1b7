#pragma once
// Writing a picture the way the game writes every file: through a fresh temporary file
// that is never a link, renamed over the old one when it is complete.
#include <SDL.h>

#include <string>

namespace tob {

bool writePng(SDL_Surface* surface, const std::string& path, std::string* error);

}  // namespace tob
