#pragma once
// The saved keys that place the player in a game (deck, drawn question, level, total)
// must describe a game someone could have played. This checks them together and,
// when they disagree, mends them from what is still trustworthy.
#include <set>
#include <string>
#include <vector>

#include "platform/random_source.h"

namespace tob {

struct SavedPosition {
    std::vector<double> deck;  // question numbers not yet drawn
    double drawn = 0;          // the question drawn for the level to play; 0 = none
    double level = 0;
    double total = 0;
};

// A position saved in the second between a correct answer and its level's advance: the next
// question is drawn (the deck one shorter) but the level is not yet moved on. It moves on here
// to the level the answer earned, so that the level and the deck stay in step whatever the
// moment the app ended. Returns whether it did.
bool completeLevelAdvance(SavedPosition& pos);

// badKeys: the stored keys that held something unusable and now hold their defaults
// ("storedmyArray", "storedrandomGen", "storedLevel", "storedREALscore").
// Returns what was changed, for the log; empty when the position already agreed.
std::string makeConsistent(SavedPosition& pos, const std::set<std::string>& badKeys, RandomSource& random);

}  // namespace tob
