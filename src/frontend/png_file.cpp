#include "frontend/png_file.h"

#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>

#include "files/safe_file.h"

namespace tob {

bool writePng(SDL_Surface* surface, const std::string& path, std::string* error) {
    std::string imageError;
    auto encode = [&](int fd) {
        // The encoder writes through its own stream on a copy of the descriptor.
        const int copy = ::dup(fd);
        FILE* file = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
        if (!file) {
            if (copy >= 0) ::close(copy);
            return false;
        }
        SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
        if (!rw) {
            std::fclose(file);
            imageError = SDL_GetError();
            return false;
        }
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
            imageError = IMG_GetError();
            return false;
        }
        return true;
    };
    std::string why;
    // The path is the user's: a file already beside it under the temporary name is theirs too.
    if (writeFileReplacingWith(path, encode, &why, Temporary::Unique)) return true;
    if (error) *error = "cannot write " + path + ": " + (imageError.empty() ? why : imageError);
    return false;
}

}  // namespace tob
