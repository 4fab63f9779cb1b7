#pragma once
// The game's words need its three fonts. A missing or damaged font would leave the
// answer buttons blank, so the game checks them before it shows anything.
#include <stdexcept>
#include <string>

#include "runtime/content_paths.h"

namespace tob {

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The font files of the text roles, relative to the content roots.
inline constexpr const char* kFontFiles[] = {"fonts/display.ttf", "fonts/body.ttf", "fonts/body-bold.ttf"};

// Throws FontError naming the first font file that is missing, cannot be opened, or
// cannot draw the letters of a name.
void checkFonts(const rt::ContentPaths& paths);

}  // namespace tob
