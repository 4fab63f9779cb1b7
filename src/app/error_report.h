#pragma once
// The top of the game: whatever stops it is told to the player in one clear line.
#include <functional>
#include <ostream>

namespace tob {

// Runs body and returns what it returns. Should it throw, anything at all, the error
// goes to err as one "tobrenna: ..." line naming what broke, and the result is 1.
int reportingErrors(const std::function<int()>& body, std::ostream& err);

}  // namespace tob
