/*
 * Pairs output file names with the functions that render them, in one fixed table.
 */
#include "recipes.h"

#include <array>

namespace synth {

std::span<const Recipe> allRecipes() {
    // Static storage keeps the returned span valid after the call. A size above the number of rows
    // would leave entries with a null make.
    static constexpr std::array<Recipe, 12> kRecipes{{
        {"gamebuttons.wav", buttonClick},
        {"aaawrong.wav", wrongAnswer},
        {"aaacorrect.wav", rightAnswer},
        {"shutter.wav", cameraShutter},
        {"timersound.wav", timerTick},
        {"stickersound.wav", stickerPeel},
        {"titlescreennext.wav", titlePlay},
        {"winds.wav", winds},
        {"onestar.wav", oneStar},
        {"great.wav", great},
        {"fivestars.wav", fiveStars},
        {"music.wav", music},
    }};
    return kRecipes;
}

}  // namespace synth
