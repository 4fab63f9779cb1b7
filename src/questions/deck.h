#pragma once
// The deck of questions not yet drawn (kept in the saved progress as it shuffles), the
// question drawn from it, and which of the four answer layouts the next question shows.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_values.h"
#include "platform/random_source.h"
#include "platform/store.h"
#include "screen/game_screen.h"

namespace tob {

class Deck {
public:
    // store: the saved progress, opened by the title screen (the deck keeps itself there).
    Deck(GameScreen& screen, RandomSource& random, const std::shared_ptr<KeyValueStore>& store)
        : screen_(screen), random_(random), store_(store) {}

    // The correct answer's handlers: the next question drawn, then its layout.
    void shufflearray(rt::Event& e);
    void randomNumEvent(rt::Event& e);
    // Shuffles the deck and draws the next question out of it, saving both.
    void shuffle(std::vector<double>& deck);
    // An integer from low to high, the nearest to a uniform draw (the ends half as likely).
    int randBetween(int low, int high);
    void displayRandomNum();
    // The four layouts of the answer buttons, by name.
    void setUpLayouts();
    void varianta1();
    void varianta2();
    void varianta3();
    void varianta4();
    // The layout drawn last, applied to the answer buttons.
    void placeAnswers();
    // A new game's deck: every question, one drawn out of it.
    void dealNewGame();

    std::vector<double> myArray;
    Int32 randomGen;
    Int32 randomNum;
    std::vector<std::pair<std::string, void (Deck::*)()>> functions;

private:
    GameScreen& screen_;
    RandomSource& random_;
    const std::shared_ptr<KeyValueStore>& store_;
};

}  // namespace tob
