#pragma once
// The game's command line: one table of options serves the parser, --help and the
// manual page's check, so each option is written once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/duration.h"

namespace tob {

struct CommandLine {
    bool headless = false;
    std::string script;  // "-" for standard input
    std::string dataDir;
    std::optional<std::uint64_t> seed;
    std::string settingsFile;
    bool render = false;
    int renderWidth = 1280, renderHeight = 800;  // --render's screenshots
    bool renderSized = false;
    bool fullRedraw = false;
    bool localServices = false;
    std::optional<rt::Duration> screenshotAfter;
    std::string screenshotPath;
    std::optional<rt::Duration> quitAfter;
    bool help = false;
    bool version = false;
};

// One option: its spellings, the names of the values that follow it, what it does,
// and how it fills the command line. Values are checked by apply, which throws
// std::invalid_argument with a message for the player.
struct CommandLineOption {
    std::vector<std::string> names;   // "--data-dir"; a short form after the long one
    std::vector<std::string> values;  // "DIR"; empty for a switch
    std::string group;                // the heading --help lists it under
    std::string help;
    void (*apply)(CommandLine&, const std::vector<std::string>& values);
};

const std::vector<CommandLineOption>& commandLineOptions();

// Throws std::invalid_argument with a message for the player on a bad command line.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// The text of --help: a usage line and every option once, by group.
std::string usageText();
// "tobrenna 1.2.0" plus the source revision when built from a checkout.
std::string versionText();

// Reads the program's arguments into cl and answers what needs no game: --help and
// --version (printed, status 0) and a bad command line (explained, status 2, with
// `invocation` named as the way to ask for help). Empty when the game should run.
std::optional<int> readCommandLine(int argc, char** argv, const std::string& invocation, CommandLine& cl);

}  // namespace tob
