// The command line: what each option sets, and the messages for wrong ones.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using tob::CommandLine;
using tob::parseCommandLine;

// Checks parseCommandLine from both sides: argument lists that must fill the fields of the result,
// and lists that must end in std::invalid_argument with a telling message. The refused lines are
// rows of a table, each run as its own test through one parameterised body. The closing tests read
// the help and version texts, and hold the help against commandLineOptions(), so an option added
// to one but not the other fails here.
TEST(CommandLine, OptionsFillTheirFields) {
    const CommandLine c = parseCommandLine({"--headless", "--script", "-", "--data-dir", "/tmp/d", "--seed", "42",
                                            "--settings", "s.conf", "--render", "--local-services"});
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.script, "-");
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_EQ(c.seed, 42u);
    EXPECT_EQ(c.settingsFile, "s.conf");
    EXPECT_TRUE(c.render);
    EXPECT_TRUE(c.localServices);
    // This line has no --render-size, so 1280 and 800 are the defaults.
    EXPECT_EQ(c.renderWidth, 1280);
    EXPECT_EQ(c.renderHeight, 800);
    const CommandLine sized = parseCommandLine({"--headless", "--script", "-", "--render", "--render-size", "1600x720"});
    EXPECT_EQ(sized.renderWidth, 1600);
    EXPECT_EQ(sized.renderHeight, 720);

    const CommandLine w = parseCommandLine({"--screenshot-after", "2500", "shot.png", "--quit-after", "3500.5"});
    EXPECT_EQ(w.screenshotAfter, rt::Duration(2500));
    EXPECT_EQ(w.screenshotPath, "shot.png");
    // Fractions of a millisecond count: a parser that stopped at the point would give 3500 and
    // fail.
    EXPECT_EQ(w.quitAfter, rt::Duration(3500.5));
    EXPECT_FALSE(w.headless);
}

TEST(CommandLine, HelpAndVersionNeedNothingElse) {
    EXPECT_TRUE(parseCommandLine({"-h"}).help);
    // --headless alone is refused for want of --script, so this passes only if help lifts the
    // rules between options.
    EXPECT_TRUE(parseCommandLine({"--help", "--headless"}).help);
    EXPECT_TRUE(parseCommandLine({"--version"}).version);
}

struct BadLine {
    // Becomes the end of the test's name, so it must be unique and free of spaces and punctuation.
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadLine.
void PrintTo(const BadLine& b, std::ostream* os) {
    for (const auto& a : b.args) *os << a << ' ';
    *os << "-> " << b.message;
}

class CommandLineRefuses : public testing::TestWithParam<BadLine> {};

TEST_P(CommandLineRefuses, WithAMessageNamingTheOption) {
    try {
        parseCommandLine(GetParam().args);
        // FAIL() records the failure and returns. An exception of another type passes the catch
        // below and fails the test too.
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        // The row holds only a part of the message, so text around it may change freely.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Several rows guard against lenient number parsing: strtoul would skip the space in " 12" and,
// with base 0, read "0x10" as 16, while strtod takes "inf" as a number.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineRefuses,
    testing::Values(
        BadLine{"UnknownOption", {"--bogus"}, "unknown option \"--bogus\""},
        BadLine{"SeedWithoutValue", {"--seed"}, "--seed needs 1 value"},
        BadLine{"NegativeSeed", {"--seed", "-3"}, "--seed needs a whole number, not \"-3\""},
        BadLine{"SeedWithLetters", {"--seed", "12x"}, "--seed needs a whole number"},
        BadLine{"SeedWithASpace", {"--seed", " 12"}, "--seed needs a whole number, not \" 12\""},
        BadLine{"SeedInHex", {"--seed", "0x10"}, "--seed needs a whole number, not \"0x10\""},
        BadLine{"ScreenshotWithoutFile", {"--screenshot-after", "100"}, "--screenshot-after needs 2 values"},
        BadLine{"QuitAfterWords", {"--quit-after", "soon"}, "--quit-after needs a number of milliseconds"},
        BadLine{"QuitAfterNegative", {"--quit-after", "-5"}, "--quit-after needs a number of milliseconds"},
        BadLine{"QuitAfterForever", {"--quit-after", "inf"}, "--quit-after needs a number of milliseconds"},
        BadLine{"HeadlessWithoutScript", {"--headless"}, "--headless needs --script"},
        BadLine{"RenderInAWindow", {"--render"}, "--render works with --headless"},
        BadLine{"RenderSizeWithoutRender", {"--headless", "--script", "-", "--render-size", "915x412"},
                "--render-size works with --render"},
        BadLine{"RenderSizeNotASize", {"--render-size", "915"}, "--render-size needs WIDTHxHEIGHT"},
        BadLine{"RenderSizeEmptySide", {"--render-size", "0x412"}, "--render-size needs WIDTHxHEIGHT"},
        BadLine{"RenderSizeTooLarge", {"--render-size", "9000x412"}, "--render-size needs WIDTHxHEIGHT"},
        BadLine{"RenderSizeSigned", {"--render-size", "+915x412"}, "--render-size needs WIDTHxHEIGHT"},
        BadLine{"LocalServicesWithoutScript", {"--local-services"}, "--local-services works with --script"}),
    [](const testing::TestParamInfo<BadLine>& p) { return p.param.name; });

TEST(CommandLine, HelpListsEveryOptionOnce) {
    // Each entry line starts "  --name VALUE, -n  what it does".
    std::multiset<std::string> listed;
    // Multisets keep repeats, so an option listed twice in the help shows up as a difference.
    std::istringstream help(tob::usageText());
    for (std::string line; std::getline(help, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        // The search starts at 2 to step over the indent. The cut at the next double space keeps
        // dashes in the description from being read as options.
        std::istringstream words(line.substr(0, line.find("  ", 2)));
        for (std::string word; words >> word;)
            if (word[0] == '-') listed.insert(word.back() == ',' ? word.substr(0, word.size() - 1) : word);
    }
    std::multiset<std::string> accepted;
    for (const auto& option : tob::commandLineOptions()) accepted.insert(option.names.begin(), option.names.end());
    EXPECT_EQ(listed, accepted);
    // Two multisets that both hold a name twice would still be equal, so repeats need this check
    // of their own.
    for (const auto& name : accepted) EXPECT_EQ(accepted.count(name), 1u) << name;
}

TEST(CommandLine, VersionNamesTheGame) {
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(tob::versionText().rfind("tobrenna ", 0), 0u);
    EXPECT_EQ(tob::versionText().back(), '\n');
}

}  // namespace
