/*
 * Tries each listed font in turn by finding it, opening it and drawing a sample, and stops at the
 * first that fails. The reason is kept in a string and thrown only at the end, so the font and the
 * library are let go first.
 */
#include "frontend/font_check.h"

#include <SDL_ttf.h>

#include "files/safe_file.h"

namespace tob {

void checkFonts(const rt::ContentPaths& paths) {
    // Only a library started here is shut down here; one already running stays up for its other
    // users.
    const bool initHere = TTF_WasInit() == 0;
    if (initHere && TTF_Init() != 0) throw FontError(std::string("fonts cannot be used: ") + TTF_GetError());
    std::string problem;
    for (const char* file : kFontFiles) {
        const std::string full = paths.find(file);
        if (full.empty()) {
            problem = std::string(file) + " is missing from the content folders";
            break;
        }
        if (const std::string why = whyNotAReadableFile(full); !why.empty()) {
            problem = full + " cannot be read as a font: " + why;
            break;
        }
        TTF_Font* f = TTF_OpenFont(full.c_str(), 24);
        if (!f) {
            problem = full + " cannot be read as a font: " + TTF_GetError();
            break;
        }
        // A font that opens may still lack the outlines of ordinary letters.
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, "Kea \xe2\x80\x93 Aye-aye", SDL_Color{0, 0, 0, 255});
        if (!s) problem = full + " cannot draw letters: " + TTF_GetError();
        // SDL accepts null here, so a failed drawing takes the same way out.
        SDL_FreeSurface(s);
        TTF_CloseFont(f);
        if (!problem.empty()) break;
    }
    if (initHere) TTF_Quit();
    if (!problem.empty()) throw FontError(problem);
}

}  // namespace tob
