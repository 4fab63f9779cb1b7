#include "shell/saved_game_check.h"

#include <algorithm>
#include <cmath>

#include "shell/root_screen.h"

namespace tob {

namespace {

constexpr int kQuestions = 200;

// The questions taken out of the deck so far, the drawn one included.
int drawnSoFar(const SavedPosition& p) { return kQuestions - int(p.deck.size()); }

// Every position the game itself can leave in the store: before the tutorial's answer,
// playing level L with its question drawn, the moment between a correct answer (next
// question drawn) and the level's save, and the finished game.
bool agrees(const SavedPosition& p) {
    if (p.drawn != 0 && std::count(p.deck.begin(), p.deck.end(), p.drawn) != 0) return false;
    const int out = drawnSoFar(p);
    const double level = p.level;
    if (p.drawn == 0) {
        if (out == 0) return level == 0 && p.total == 0;
        return out == kQuestions && (level == kQuestions || level == kQuestions + 1);
    }
    return level <= kQuestions && (out == std::max(level, 1.0) || out == level + 1);
}

double takeRandom(std::vector<double>& deck, RandomSource& random) {
    const size_t k = std::min(deck.size() - 1, size_t(random.next() * double(deck.size())));
    const double q = deck[k];
    deck.erase(deck.begin() + long(k));
    return q;
}

// A deck for a game at the given level: the drawn question and level - 1 others are out.
void rebuildDeck(SavedPosition& p, RandomSource& random) {
    p.deck.clear();
    for (int q = 1; q <= kQuestions; ++q)
        if (q != p.drawn) p.deck.push_back(q);
    if (p.level == 0) {
        if (p.drawn == 0) return;
    } else if (p.level > kQuestions) {
        p.deck.clear();
        p.drawn = 0;
        return;
    } else if (p.drawn == 0) {
        p.drawn = takeRandom(p.deck, random);
    }
    const int othersOut = std::max(0, int(p.level) - 1);
    for (int i = 0; i < othersOut && !p.deck.empty(); ++i) takeRandom(p.deck, random);
}

// The level that the deck and the drawn question show.
void levelFromDeck(SavedPosition& p, RandomSource& random) {
    const int out = drawnSoFar(p);
    if (p.drawn == 0 && out == 0) {
        p.level = 0;
        p.total = 0;
    } else if (p.drawn == 0 && out == kQuestions) {
        p.level = kQuestions + 1;
    } else {
        if (p.drawn == 0) p.drawn = takeRandom(p.deck, random);
        p.level = drawnSoFar(p);
    }
}

}  // namespace

bool completeLevelAdvance(SavedPosition& p) {
    if (!agrees(p)) return false;
    const int out = drawnSoFar(p);
    // The answer at level 200 draws nothing (the deck is empty): the game is then over.
    const bool answered = p.drawn != 0 ? out == p.level + 1 : out == kQuestions && p.level == kQuestions;
    if (!answered) return false;
    p.level += 1;
    return true;
}

std::string makeConsistent(SavedPosition& p, const std::set<std::string>& badKeys, RandomSource& random) {
    if (agrees(p)) return {};
    const SavedPosition before = p;
    // A drawn question still in the deck: the deck keeps it, the drawn number is redrawn below.
    if (p.drawn != 0 && std::count(p.deck.begin(), p.deck.end(), p.drawn) != 0) {
        if (badKeys.count("storedmyArray"))
            p.deck.erase(std::remove(p.deck.begin(), p.deck.end(), p.drawn), p.deck.end());
        else
            p.drawn = 0;
    }
    if (!agrees(p)) {
        // The deck holds the most of the player's history, unless it is the key that was lost.
        if (badKeys.count("storedmyArray") && !badKeys.count("storedLevel"))
            rebuildDeck(p, random);
        else
            levelFromDeck(p, random);
    }
    if (!agrees(p)) {  // nothing left to trust: a new game, as on a first run
        p = SavedPosition{};
        for (int q = 1; q <= kQuestions; ++q) p.deck.push_back(q);
    }
    std::string what = "deck of " + std::to_string(before.deck.size()) + " -> " + std::to_string(p.deck.size()) +
                       ", drawn question " + numberText(before.drawn) + " -> " + numberText(p.drawn) + ", level " +
                       numberText(before.level) + " -> " + numberText(p.level) + ", total " + numberText(before.total) +
                       " -> " + numberText(p.total);
    return what;
}

}  // namespace tob
