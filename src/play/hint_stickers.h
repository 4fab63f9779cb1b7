#pragma once
// The hint (on the tool bar and the fact box's light bulb) and the 28 leaves over the
// picture: each costs the level's score once, the hint its cost, a leaf its points.
#include "platform/sound.h"
#include "play/scoring.h"
#include "screen/game_screen.h"

namespace tob {

class HintAndStickers {
public:
    // level: the level being played (0, the tutorial, walks its panel on).
    HintAndStickers(GameScreen& screen, SoundSystem& sound, Scoring& scoring, const double& level)
        : screen_(screen), sound_(sound), scoring_(scoring), level_(level) {}

    void arata_hintul(rt::Event& e);
    void in_idea_hint(rt::Event& e);
    void out_idea_hint(rt::Event& e);
    void dispare(rt::Event& e);

private:
    GameScreen& screen_;
    SoundSystem& sound_;
    Scoring& scoring_;
    const double& level_;
};

}  // namespace tob
