#pragma once
// The guided first question, level 0: five panels with callouts over the game screen,
// each closed by its own button; the last one opens the result panel with the level's
// sums added to the total.
#include "play/countdown.h"
#include "play/scoring.h"
#include "questions/question_view.h"
#include "screen/game_screen.h"
#include "screen/read_aloud.h"
#include "screen/saved_progress.h"

namespace tob {

class Tutorial {
public:
    // view: the tutorial's question as written, its animal named on the result panel.
    Tutorial(GameScreen& screen, Countdown& countdown, Scoring& scoring, const QuestionView& view, ReadAloud& reader,
             SavedProgress& progress)
        : screen_(screen), countdown_(countdown), scoring_(scoring), view_(view), reader_(reader), progress_(progress) {}

    // At the game screen's set-up of level 0: the first callout on its way, the close
    // buttons' hover looks (their taps are wired with the game screen's controls).
    void armTutorial();
    void showHint1();
    void click_close_tutorial1(rt::Event& e);
    void click_close_tutorial2(rt::Event& e);
    void click_close_tutorial3(rt::Event& e);
    void click_close_tutorial5(rt::Event& e);

private:
    GameScreen& screen_;
    Countdown& countdown_;
    Scoring& scoring_;
    const QuestionView& view_;
    ReadAloud& reader_;
    SavedProgress& progress_;
};

}  // namespace tob
