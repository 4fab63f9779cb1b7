// Every sound of the game, each made by one short recipe.
#pragma once

#include <span>
#include <string_view>

#include "audio_buffer.h"

namespace synth {

// Interface cues (cues.cpp)
AudioBuffer buttonClick();
AudioBuffer wrongAnswer();
AudioBuffer rightAnswer();
AudioBuffer cameraShutter();
AudioBuffer timerTick();
AudioBuffer stickerPeel();
AudioBuffer titlePlay();

// End-of-round ratings (ratings.cpp)
AudioBuffer oneStar();
AudioBuffer great();
AudioBuffer fiveStars();

// Title screen ambience (winds.cpp) and the music player's track (music.cpp)
AudioBuffer winds();
AudioBuffer music();

struct Recipe {
    std::string_view file;  // name inside the sounds/ folder
    AudioBuffer (*make)();
};

// All sounds the game ships, in the order they are written.
std::span<const Recipe> allRecipes();

}  // namespace synth
