// The deck of questions not yet drawn, and the four answer layouts.
#include <cmath>

#include "shell/root_screen.h"

namespace tob {

namespace {

struct Cell {
    double x, y;
};
constexpr Cell kUpperLeft{835.15, 633.7}, kUpperRight{1052.75, 633.7}, kLowerLeft{835.15, 707.1},
    kLowerRight{1052.75, 707.1};

}  // namespace

void RootScreen::shufflearray(rt::Event&) { shuffle(myArray); }

void RootScreen::shuffle(std::vector<double>& deck) {
    size_t n = deck.size();
    while (n != 0) {
        const size_t j = size_t(std::floor(p.random.next() * double(n)));
        --n;
        std::swap(deck[n], deck[j]);
        cookie->set("storedmyArray", deck);
        cookie->commit();
    }
    const size_t k = size_t(p.random.next() * double(deck.size()));
    if (k < deck.size()) {
        randomGen = deck[k];
        deck.erase(deck.begin() + long(k));
    } else {
        randomGen = 0;  // an empty deck gives no number
    }
    // The stored deck is the deck itself: this commit saves it without the drawn number.
    cookie->set("storedmyArray", deck);
    cookie->set("storedrandomGen", double(randomGen));
    cookie->commit();
}

int RootScreen::randBetween(int low, int high) {
    // The nearest integer, halves going up.
    return int(std::floor(p.random.next() * double(high - low) + double(low) + 0.5));
}

void RootScreen::displayRandomNum() { randomNum = randBetween(0, 3); }

void RootScreen::randomNumEvent(rt::Event&) { displayRandomNum(); }

namespace {
void place(RootScreen& rs, Cell g1, Cell g2, Cell g3, Cell correct) {
    const std::pair<const char*, Cell> moves[] = {{"variante.varianta_gresita1", g1},
                                                  {"variante.varianta_gresita2", g2},
                                                  {"variante.varianta_gresita3", g3},
                                                  {"variante.varianta_corecta", correct}};
    for (auto [path, cell] : moves)
        if (rt::Clip* b = rs.game(path)) {
            b->x = cell.x;
            b->y = cell.y;
        }
}
}  // namespace

void RootScreen::varianta1() { place(*this, kLowerRight, kUpperRight, kLowerLeft, kUpperLeft); }
void RootScreen::varianta2() { place(*this, kUpperLeft, kLowerRight, kLowerLeft, kUpperRight); }
void RootScreen::varianta3() { place(*this, kUpperLeft, kUpperRight, kLowerRight, kLowerLeft); }
void RootScreen::varianta4() { place(*this, kUpperLeft, kUpperRight, kLowerLeft, kLowerRight); }

}  // namespace tob
