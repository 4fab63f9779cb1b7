/*
 * Makes both title sounds on the shared sound system and keeps the wind's channel, which stopWind
 * needs to end it.
 */
#include "shell/title_sounds.h"

namespace tob {

void TitleSounds::startWind() {
    wind = Sound(&sound_, "winds");
    stop_wind = wind.play();
    titlescreen_next = Sound(&sound_, "titlescreennext");
}

void TitleSounds::titlescreen_next_sound(rt::Event&) { titlescreen_next.play(); }

}  // namespace tob
