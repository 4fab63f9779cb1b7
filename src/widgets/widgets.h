#pragma once
// Two self-contained clips that wire themselves when their first frame shows: the
// music player (a looping track with play/pause, volume and a 26-bar level meter)
// and the volume slider. Content frame scripts start them with
// "call musicPlayerStart" and "call volumeSliderStart".
#include "platform/sound.h"
#include "runtime/library.h"
#include "runtime/stage.h"

namespace tob {

void registerWidgets(rt::Library& library, SoundSystem& sound, rt::Stage& stage);

}  // namespace tob
