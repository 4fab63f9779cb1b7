#pragma once
// The review prompt, offered every eighteenth level until the player agrees: Rate now
// opens the store page and is remembered, Later lets the countdown go on.
#include "platform/game_values.h"
#include "platform/links.h"
#include "platform/settings.h"
#include "play/countdown.h"
#include "runtime/clip.h"
#include "screen/exit_on_deactivation.h"
#include "screen/game_screen.h"
#include "screen/saved_progress.h"

namespace tob {

class ReviewPrompt {
public:
    ReviewPrompt(GameScreen& screen, LinkOpener& links, const Settings& settings, Countdown& countdown,
                 ExitOnDeactivation& exit, SavedProgress& progress)
        : screen_(screen), links_(links), settings_(settings), countdown_(countdown), exit_(exit), progress_(progress) {}

    void ratenow(rt::Event& e);
    void ratelater(rt::Event& e);

    double rategamenow = kEmptyNumber;  // 1 while the prompt is still to be offered, 2 once agreed

private:
    GameScreen& screen_;
    LinkOpener& links_;
    const Settings& settings_;
    Countdown& countdown_;
    ExitOnDeactivation& exit_;
    SavedProgress& progress_;
};

}  // namespace tob
