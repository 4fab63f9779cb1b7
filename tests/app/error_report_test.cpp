// Whatever stops the game reaches the player as one clear line and a failing exit.
#include "app/error_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/content_check.h"
#include "platform/settings.h"
#include "questions/catalogue.h"
#include "runtime/library.h"

namespace {

// Runs small bodies through reportingErrors, each with a string stream of its own for the error
// output, and compares the returned code and the complete text with what the row expects. A body
// that returns keeps its own code and writes nothing; a body that throws gives 1 and one line with
// its newline. The stream stands in for the real error output, so nothing has to be captured.
struct Case {
    const char* what;
    std::function<int()> body;
    int code;
    // Compared whole, prefix and newline included; empty means that nothing at all may be written.
    std::string message;
};

TEST(ErrorReport, EveryKindOfErrorGivesOneLineAndExitCodeOne) {
    // The bodies that only throw spell out `-> int`: without a return statement a lambda's type
    // would be void, which std::function<int()> does not accept.
    const Case cases[] = {
        {"a normal end", [] { return 0; }, 0, ""},
        {"an end with its own code", [] { return 2; }, 2, ""},
        {"a setting", []() -> int { throw tob::SettingsError("ADS must be house or off"); }, 1,
         "tobrenna: wrong setting: ADS must be house or off\n"},
        {"the catalogue", []() -> int { throw tob::CatalogueError("question 7 has no name"); }, 1,
         "tobrenna: the question catalogue is broken: question 7 has no name\n"},
        {"the screens", []() -> int { throw rt::ContentError("game.json: no clip GAME"); }, 1,
         "tobrenna: the screens' content is broken: game.json: no clip GAME\n"},
        {"memory", []() -> int { throw std::bad_alloc(); }, 1, "tobrenna: out of memory\n"},
        {"any standard error", []() -> int { throw std::out_of_range("map::at"); }, 1, "tobrenna: map::at\n"},
        {"something that is no standard error", []() -> int { throw 42; }, 1,
         "tobrenna: stopped by an error of an unknown kind\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(tob::reportingErrors(c.body, err), c.code) << c.what;
        EXPECT_EQ(err.str(), c.message) << c.what;
    }
}

}  // namespace
