#include "app/command_line.h"

#include <stdexcept>

namespace tob {

const char* kUsage =
    "usage: tobrenna [--data-dir DIR] [--settings FILE] [--seed N]\n"
    "       tobrenna --headless --script FILE|- [--data-dir DIR] [--seed N] [--settings FILE] [--render]\n"
    "options for tests of the window: --screenshot-after MS FILE.png, --quit-after MS\n";

namespace {
double millis(const std::string& flag, const std::string& v) {
    size_t used = 0;
    double d = -1;
    try {
        d = std::stod(v, &used);
    } catch (...) {}
    if (used != v.size() || d < 0)
        throw std::invalid_argument(flag + " needs a number of milliseconds, not \"" + v + "\"");
    return d;
}
}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    auto value = [&](size_t& i, const std::string& flag) -> std::string {
        if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless")
            c.headless = true;
        else if (a == "--script")
            c.script = value(i, a);
        else if (a == "--data-dir")
            c.dataDir = value(i, a);
        else if (a == "--settings")
            c.settingsFile = value(i, a);
        else if (a == "--render")
            c.render = true;
        else if (a == "--seed") {
            std::string v = value(i, a);
            size_t used = 0;
            unsigned long long n = 0;
            try {
                n = std::stoull(v, &used);
            } catch (...) {
                used = 0;
            }
            if (used != v.size() || v.empty() || v[0] == '-')
                throw std::invalid_argument("--seed needs a whole number, not \"" + v + "\"");
            c.seed = n;
        } else if (a == "--screenshot-after") {
            c.screenshotAfterMs = millis(a, value(i, a));
            c.screenshotPath = value(i, a);
        } else if (a == "--quit-after")
            c.quitAfterMs = millis(a, value(i, a));
        else if (a == "--help" || a == "-h")
            c.help = true;
        else
            throw std::invalid_argument("unknown option \"" + a + "\"");
    }
    if (c.headless && c.script.empty())
        throw std::invalid_argument("--headless needs --script FILE (or - for standard input)");
    if (!c.headless && !c.script.empty()) throw std::invalid_argument("--script works with --headless");
    if (c.render && !c.headless) throw std::invalid_argument("--render works with --headless");
    return c;
}

}  // namespace tob
