// The deck of questions not yet drawn, and the four answer layouts.
#include "questions/deck.h"

#include <cmath>

namespace tob {

namespace {

struct Cell {
    double x, y;
};
// The corners are where the four answer buttons go. Their order, upper left, upper right, lower
// left, lower right, matches the layout numbers 1 to 4: layout n puts the correct answer in the
// n-th corner.
constexpr Cell kUpperLeft{835.15, 633.7}, kUpperRight{1052.75, 633.7}, kLowerLeft{835.15, 707.1},
    kLowerRight{1052.75, 707.1};

void place(GameScreen& screen, Cell g1, Cell g2, Cell g3, Cell correct) {
    const std::pair<const char*, Cell> moves[] = {{"variante.varianta_gresita1", g1},
                                                  {"variante.varianta_gresita2", g2},
                                                  {"variante.varianta_gresita3", g3},
                                                  {"variante.varianta_corecta", correct}};
    // A button the screen lacks is skipped and the others still move.
    for (auto [path, cell] : moves)
        if (rt::Clip* b = screen.game(path)) {
            b->setX(cell.x);
            b->setY(cell.y);
        }
}

}  // namespace

void Deck::shufflearray(rt::Event&) { shuffle(myArray); }

// Swaps a random entry of the first n into the last place of that range, then shrinks the range.
// The deck is stored after each swap, so the saved copy holds the same numbers throughout the
// loop.
void Deck::shuffle(std::vector<double>& deck) {
    size_t n = deck.size();
    while (n != 0) {
        const size_t j = size_t(std::floor(random_.next() * double(n)));
        --n;
        std::swap(deck[n], deck[j]);
        store_->set("storedmyArray", deck);
        store_->commit();
    }
    const size_t k = size_t(random_.next() * double(deck.size()));
    if (k < deck.size()) {
        randomGen = deck[k];
        // Taking the number out of the deck keeps it from being drawn again.
        deck.erase(deck.begin() + long(k));
    } else {
        randomGen = 0;  // an empty deck gives no number
    }
    // The stored deck is the deck itself: this commit saves it without the drawn number.
    store_->set("storedmyArray", deck);
    store_->set("storedrandomGen", double(randomGen));
    store_->commit();
}

int Deck::randBetween(int low, int high) {
    // The nearest integer, halves going up.
    return int(std::floor(random_.next() * double(high - low) + double(low) + 0.5));
}

void Deck::displayRandomNum() { randomNum = randBetween(0, 3); }

void Deck::randomNumEvent(rt::Event&) { displayRandomNum(); }

// Must run before placeAnswers, which moves no button while this table is empty. The order counts
// too, as randomNum is the index: 0 picks varianta1.
void Deck::setUpLayouts() {
    functions = {{"varianta1", &Deck::varianta1},
                 {"varianta2", &Deck::varianta2},
                 {"varianta3", &Deck::varianta3},
                 {"varianta4", &Deck::varianta4}};
}

// The wrong answer displaced from its usual corner goes to the lower right, here the first one.
void Deck::varianta1() { place(screen_, kLowerRight, kUpperRight, kLowerLeft, kUpperLeft); }
void Deck::varianta2() { place(screen_, kUpperLeft, kLowerRight, kLowerLeft, kUpperRight); }
void Deck::varianta3() { place(screen_, kUpperLeft, kUpperRight, kLowerRight, kLowerLeft); }
void Deck::varianta4() { place(screen_, kUpperLeft, kUpperRight, kLowerLeft, kLowerRight); }

void Deck::placeAnswers() {
    const int layout = randomNum.value();
    if (layout >= 0 && layout < int(functions.size())) (this->*functions[size_t(layout)].second)();
}

// Unlike shuffle, this leaves the saved progress untouched and the remaining 199 numbers in rising
// order.
void Deck::dealNewGame() {
    myArray.clear();
    for (int i = 1; i <= 200; ++i) myArray.push_back(i);
    const size_t k = size_t(random_.next() * double(myArray.size()));
    randomGen = myArray[k];
    myArray.erase(myArray.begin() + long(k));
}

}  // namespace tob
