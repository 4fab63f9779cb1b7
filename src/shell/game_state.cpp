#include "shell/game_state.h"

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/number_text.h"
#include "shell/saved_game_check.h"

namespace tob {

void GameStateLoad::resetToDefaults() {
    level_ = 0;
    deck_.myArray.clear();
    for (int i = 1; i <= 200; ++i) deck_.myArray.push_back(i);
    scoring_.resetToDefaults();
    review_.rategamenow = 1;
    deck_.randomNum = 0;
}

namespace {

bool whole(double v) { return std::isfinite(v) && v == std::floor(v); }

// A stored key's checks: what is wrong with a value, or empty when the game can use it.
using Check = std::function<std::string(const StoreValue&)>;

Check questionList() {
    return [](const StoreValue& v) -> std::string {
        const auto* list = std::get_if<std::vector<double>>(&v);
        if (!list) return "is not a list";
        std::set<double> seen;
        for (double q : *list) {
            if (!whole(q) || q < 1 || q > 200) return "holds " + numberText(q) + ", not a question number";
            if (!seen.insert(q).second) return "holds question " + numberText(q) + " twice";
        }
        return {};
    };
}

// A whole number; then the key's own rule on it.
Check wholeNumber(std::function<std::string(double)> rule = {}) {
    return [rule = std::move(rule)](const StoreValue& v) -> std::string {
        const double* d = std::get_if<double>(&v);
        if (!d) return "is a list, not a number";
        if (!whole(*d)) return "holds " + numberText(*d) + ", not a whole number";
        return rule ? rule(*d) : std::string();
    };
}

}  // namespace

void GameStateLoad::loadStore() {
    struct StoredKey {
        const char* name;
        Check problemWith;  // anything it finds makes the key count as absent
        std::function<void(const StoreValue&)> load;
        std::function<StoreValue()> current;
    };
    const StoredKey keys[] = {
        {"storedmyArray", questionList(),
         [this](const StoreValue& v) { deck_.myArray = std::get<std::vector<double>>(v); },
         [this] { return StoreValue(deck_.myArray); }},
        {"storedLevel",
         wholeNumber([](double d) { return d < 0 || d > 1e9 ? "holds the level " + numberText(d) : std::string(); }),
         [this](const StoreValue& v) { level_ = std::get<double>(v); },
         [this] { return StoreValue(level_); }},
        {"storedREALscore", wholeNumber([](double d) {
             return d < -2147483648.0 || d > 2147483647.0 ? std::string("is out of range") : std::string();
         }),
         [this](const StoreValue& v) { scoring_.REALscore = std::get<double>(v); },
         [this] { return StoreValue(double(scoring_.REALscore)); }},
        {"storedfinal_score", wholeNumber(), [this](const StoreValue& v) { scoring_.final_score = std::get<double>(v); },
         [this] { return StoreValue(scoring_.final_score); }},
        {"storedrategamenow",
         wholeNumber([](double d) { return d != 1 && d != 2 ? std::string("must be 1 or 2") : std::string(); }),
         [this](const StoreValue& v) { review_.rategamenow = std::get<double>(v); },
         [this] { return StoreValue(review_.rategamenow); }},
        {"storedrandomGen", wholeNumber([](double d) {
             return d < 0 || d > 200 ? "holds " + numberText(d) + ", not 0 to 200" : std::string();
         }),
         [this](const StoreValue& v) { deck_.randomGen = std::get<double>(v); },
         [this] { return StoreValue(double(deck_.randomGen)); }},
    };
    std::set<std::string> badKeys;
    const bool storeHeldKeys = !progress_.cookie->all().empty();
    for (const StoredKey& k : keys) {
        std::optional<StoreValue> v = progress_.cookie->get(k.name);
        if (v) {
            std::string problem = k.problemWith(*v);
            if (problem.empty()) {
                k.load(*v);
                continue;
            }
            badKeys.insert(k.name);
            log_.write(std::string("saved ") + k.name + " " + problem + "; using the default instead");
        } else if (storeHeldKeys) {
            // Lost from a store that holds other keys: as untrustworthy as a damaged value.
            badKeys.insert(k.name);
        }
        progress_.cookie->set(k.name, k.current());
        progress_.cookie->commit();
    }
    checkSavedPosition(badKeys);
}

// The keys that place the player in the game are checked together: one bad key must not
// leave a game nobody played (a level 0 with a deck of 194, say).
void GameStateLoad::checkSavedPosition(const std::set<std::string>& badKeys) {
    SavedPosition pos{deck_.myArray, double(deck_.randomGen.value()), level_,
                      double(scoring_.REALscore.value())};
    const bool placedByTheStore =
        !badKeys.count("storedmyArray") && !badKeys.count("storedrandomGen") && !badKeys.count("storedLevel");
    const bool atLaunch = std::exchange(launchLoad_, false);
    if (atLaunch && placedByTheStore && completeLevelAdvance(pos)) {
        // Left in the second between a correct answer and its level's advance: the advance is made
        // now. (Only at launch: later in a run that advance may still be on its way, as after a restart.)
        level_ = pos.level;
        progress_.cookie->set("storedLevel", level_);
        progress_.cookie->commit();
        return;
    }
    const std::string changed = makeConsistent(pos, badKeys, random_);
    if (changed.empty()) return;
    const std::string copy = progress_.cookie->keepCopy();
    deck_.myArray = pos.deck;
    deck_.randomGen = pos.drawn;
    level_ = pos.level;
    scoring_.REALscore = pos.total;
    log_.write("kept from the saved game what agrees: " + changed +
                (copy.empty() ? std::string() : "; the file as it was is kept as " + copy));
    progress_.cookie->set("storedmyArray", deck_.myArray);
    progress_.cookie->set("storedrandomGen", double(deck_.randomGen.value()));
    progress_.cookie->set("storedLevel", level_);
    progress_.cookie->set("storedREALscore", double(scoring_.REALscore.value()));
    progress_.cookie->commit();
}

}  // namespace tob
