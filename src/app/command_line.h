#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tob {

struct CommandLine {
    bool headless = false;
    std::string script;  // "-" for standard input
    std::string dataDir;
    std::optional<std::uint64_t> seed;
    std::string settingsFile;
    bool render = false;
    double screenshotAfterMs = -1;
    std::string screenshotPath;
    double quitAfterMs = -1;
    bool help = false;
};

// Throws std::invalid_argument with a message for the player on a bad command line.
CommandLine parseCommandLine(const std::vector<std::string>& args);
extern const char* kUsage;

}  // namespace tob
