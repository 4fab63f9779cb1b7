/*
 * Turns the program's arguments into a filled CommandLine and answers the requests that need no
 * game. The parser looks each argument up in one table and calls the function stored with the
 * entry, and the help text is built from the same entries. Reading has two stages: options are
 * applied one by one from left to right, then their combinations are checked once the whole line
 * is known. Errors travel as exceptions up to readCommandLine, which turns them into a message and
 * an exit status.
 */
#include "app/command_line.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "app/build_version.h"
#include "runtime/read_number.h"

namespace tob {

namespace {

// Fractions and zero pass; text that is no number and negative values throw, with the flag's name
// in the message.
rt::Duration millis(const std::string& flag, const std::string& v) {
    const std::optional<double> d = rt::readNumber(v);
    if (!d || *d < 0) throw std::invalid_argument(flag + " needs a number of milliseconds, not \"" + v + "\"");
    return rt::Duration(*d);
}

std::uint64_t wholeNumber(const std::string& flag, const std::string& v) {
    const std::optional<std::uint64_t> n = rt::readWholeNumber(v);
    if (!n) throw std::invalid_argument(flag + " needs a whole number, not \"" + v + "\"");
    return *n;
}

// "WIDTHxHEIGHT", each 1 to 8192 pixels.
void pictureSize(const std::string& flag, const std::string& v, int& width, int& height) {
    // The split is at the first x, so "1280x800" gives 1280 and 800, while "1280x800x2" leaves
    // "800x2" for the height, which is refused.
    const size_t x = v.find('x');
    const auto side = [&](const std::string& digits) {
        // Zero stands for a bad side, since the range check below refuses it. Four characters are
        // enough for 8192, and the limit also turns away longer spellings such as "01280".
        if (digits.size() > 4) return 0;
        return rt::readInteger(digits).value_or(0);
    };
    const int w = x == std::string::npos ? 0 : side(v.substr(0, x));
    const int h = x == std::string::npos ? 0 : side(v.substr(x + 1));
    if (w < 1 || h < 1 || w > 8192 || h > 8192)
        throw std::invalid_argument(flag + " needs WIDTHxHEIGHT in pixels (1 to 8192 each), not \"" + v + "\"");
    // Written only after both sides have passed, so a throw leaves the caller's size as it was.
    width = w;
    height = h;
}

// These headings also work as keys: usageText puts options with equal group text under one
// heading, in the order the groups first appear in the table.
const char* kPlay = "Playing";
const char* kScript = "Playing by script (the scripted driver)";
const char* kWindowTests = "Options for tests of the window";
const char* kAbout = "About";

}  // namespace

const std::vector<CommandLineOption>& commandLineOptions() {
    // Built on the first call and kept for the program's life, so callers may hold the reference.
    // The lambdas capture nothing, which lets them convert to the plain function pointer in apply.
    // They index v without a check because the parser passes exactly as many values as the entry
    // names.
    static const std::vector<CommandLineOption> options = {
        {{"--data-dir"},
         {"DIR"},
         kPlay,
         "where the saved progress lives (default $XDG_DATA_HOME/tobrenna, else ~/.local/share/tobrenna)",
         [](CommandLine& c, const std::vector<std::string>& v) { c.dataDir = v[0]; }},
        {{"--settings"},
         {"FILE"},
         kPlay,
         "deployment settings, NAME = value lines",
         [](CommandLine& c, const std::vector<std::string>& v) { c.settingsFile = v[0]; }},
        {{"--seed"},
         {"N"},
         kPlay,
         "the random source's seed, for a repeatable game",
         [](CommandLine& c, const std::vector<std::string>& v) { c.seed = wholeNumber("--seed", v[0]); }},
        {{"--headless"},
         {},
         kScript,
         "play without a window or sound, on a virtual clock, under --script",
         [](CommandLine& c, const std::vector<std::string>&) { c.headless = true; }},
        {{"--script"},
         {"FILE"},
         kScript,
         "the driver's commands, one a line; - reads standard input. Without --headless they play in the window in "
         "real time",
         [](CommandLine& c, const std::vector<std::string>& v) { c.script = v[0]; }},
        {{"--local-services"},
         {},
         kScript,
         "with --script: the window game's own stand-ins play the outside services (house ads, the local "
         "game-services provider, as the ADS and GAME_SERVICES settings choose), not the recording ones",
         [](CommandLine& c, const std::vector<std::string>&) { c.localServices = true; }},
        {{"--render"},
         {},
         kScript,
         "with --headless: the script's screenshot command draws the stage into a PNG",
         [](CommandLine& c, const std::vector<std::string>&) { c.render = true; }},
        {{"--render-size"},
         {"WIDTHxHEIGHT"},
         kScript,
         "with --render: the screenshots' size in pixels (default 1280x800, the stage's), the stage stretched over "
         "it as over a screen of that size",
         [](CommandLine& c, const std::vector<std::string>& v) {
             pictureSize("--render-size", v[0], c.renderWidth, c.renderHeight);
             // The default size is a valid size too, so this flag is what tells parseCommandLine
             // that the option was given.
             c.renderSized = true;
         }},
        {{"--full-redraw"},
         {},
         kWindowTests,
         "every drawing clears and draws the whole stage, not only what changed (for comparing)",
         [](CommandLine& c, const std::vector<std::string>&) { c.fullRedraw = true; }},
        {{"--screenshot-after"},
         {"MS", "FILE.png"},
         kWindowTests,
         "writes what the window shows to FILE.png MS milliseconds after the start",
         [](CommandLine& c, const std::vector<std::string>& v) {
             c.screenshotAfter = millis("--screenshot-after", v[0]);
             c.screenshotPath = v[1];
         }},
        {{"--quit-after"},
         {"MS"},
         kWindowTests,
         "ends the game MS milliseconds after the start",
         [](CommandLine& c, const std::vector<std::string>& v) { c.quitAfter = millis("--quit-after", v[0]); }},
        {{"--version"},
         {},
         kAbout,
         "prints the version and stops",
         [](CommandLine& c, const std::vector<std::string>&) { c.version = true; }},
        {{"--help", "-h"},
         {},
         kAbout,
         "prints this list and stops",
         [](CommandLine& c, const std::vector<std::string>&) { c.help = true; }},
    };
    return options;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    const auto& options = commandLineOptions();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Names must match whole: "--seed=5" is unknown, "--seed 5" is right.
        auto option = std::find_if(options.begin(), options.end(), [&a](const CommandLineOption& o) {
            return std::find(o.names.begin(), o.names.end(), a) != o.names.end();
        });
        if (option == options.end()) throw std::invalid_argument("unknown option \"" + a + "\"");
        // With two arguments and an option at index 0 that takes one value, 0 + 1 is below 2 and
        // the value is there; at index 1, 1 + 1 reaches 2 and the value is missing.
        if (i + option->values.size() >= args.size())
            throw std::invalid_argument(a + " needs " + std::to_string(option->values.size()) +
                                        (option->values.size() == 1 ? " value" : " values"));
        // Values are taken as they stand, even when they look like options: "--script --headless"
        // names a script file "--headless".
        const std::vector<std::string> values(
            args.begin() + static_cast<std::ptrdiff_t>(i + 1),
            args.begin() + static_cast<std::ptrdiff_t>(i + 1 + option->values.size()));
        option->apply(c, values);
        // Steps over the values only; the loop's own ++i steps over the option. A repeated option
        // is applied again, so its last value stays.
        i += option->values.size();
    }
    // Help and version skip the combination checks, so "--help --render" is accepted. An unknown
    // option still throws, even after --help, because the loop above has already read every
    // argument.
    if (c.help || c.version) return c;
    // These checks wait until here so that the order of the options does not matter. They form a
    // chain: --render-size needs --render, which needs --headless, which needs --script.
    if (c.headless && c.script.empty())
        throw std::invalid_argument("--headless needs --script FILE (or - for standard input)");
    if (c.render && !c.headless) throw std::invalid_argument("--render works with --headless");
    if (c.renderSized && !c.render) throw std::invalid_argument("--render-size works with --render");
    if (c.localServices && c.script.empty()) throw std::invalid_argument("--local-services works with --script");
    return c;
}

std::string usageText() {
    std::string text =
        "usage: tobrenna [OPTION]...\n"
        "Tobrenna, a picture quiz: peel the leaves, name the animal.\n";
    std::vector<std::string> groups;
    for (const auto& o : commandLineOptions())
        if (std::find(groups.begin(), groups.end(), o.group) == groups.end()) groups.push_back(o.group);
    for (const auto& group : groups) {
        text += "\n" + group + ":\n";
        for (const auto& o : commandLineOptions()) {
            if (o.group != group) continue;
            std::string spelling = "  " + o.names[0];
            for (size_t n = 1; n < o.names.size(); ++n) spelling += ", " + o.names[n];
            for (const auto& v : o.values) spelling += " " + v;
            // Help texts start at column 34, or two spaces after a longer spelling. "
            // --screenshot-after MS FILE.png" is 32 characters long, so it just fits with its two
            // spaces.
            spelling.resize(std::max<size_t>(spelling.size() + 2, 34), ' ');
            text += spelling + o.help + "\n";
        }
    }
    return text;
}

std::string versionText() {
    std::string text = std::string("tobrenna ") + kBuildVersion;
    if (*kBuildRevision) text += std::string(" (revision ") + kBuildRevision + ")";
    return text + "\n";
}

std::optional<int> readCommandLine(int argc, char** argv, const std::string& invocation, CommandLine& cl) {
    try {
        // argv[0], the program's name, is skipped, so argc must be at least 1. If parsing throws,
        // the assignment never happens and cl keeps its earlier content.
        cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "tobrenna: " << e.what() << "\n"
                  << "Try '" << invocation << " --help' for the options.\n";
        return 2;
    }
    // Help is tested first and wins when both it and --version are given. Requested text goes to
    // standard output, errors to standard error.
    if (cl.help) {
        std::cout << usageText();
        return 0;
    }
    if (cl.version) {
        std::cout << versionText();
        return 0;
    }
    return std::nullopt;
}

}  // namespace tob
