// Opening links with the system's opener: the address goes as one argument to the
// program, never through a shell; anything but a web address is refused.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/system_links.h"

namespace {

namespace fs = std::filesystem;

// Runs the link opener against a small shell script that records its arguments in a file, so the
// tests see exactly what reached the program. The fixture writes that script to a temporary
// directory for each test, calls() waits for started openers before reading the record, and Lines
// keeps the log messages in order.
struct Lines : tob::DebugLog {
    std::vector<std::string> all;
    void write(const std::string& line) override { all.push_back(line); }
};

class SystemLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::temp_directory_path() / ("tob-front-links-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        opener = dir / "fake-opener";
        std::ofstream s(opener);
        // Writes how many arguments it got and each on its own line.
        s << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '" << (dir / "calls").string()
          << "'\n";
        // Linux refuses to execute a file still open for writing, and closing also flushes the
        // script.
        s.close();
        fs::permissions(opener, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> calls(tob::SystemLinkOpener& links) {
        // Polls for about two seconds at most, so a hanging opener cannot block the test. If
        // nothing ran, the file is missing and the list stays empty.
        for (int i = 0; i < 400 && links.running() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> out;
        std::ifstream in(dir / "calls");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    fs::path dir, opener;
    Lines log;
};

TEST_F(SystemLinksTest, WebAddressGoesAsOneArgumentWithoutAShell) {
    tob::SystemLinkOpener links(log, opener.string());
    // A shell would run the $( ) part and create "pwned". Passed directly, the text arrives
    // unchanged as a single argument.
    const std::string url = "https://example.org/q?a=1&b=$(touch${IFS}" + (dir / "pwned").string() + ");x='y'";
    links.open(url, "_blank");
    EXPECT_EQ(calls(links), (std::vector<std::string>{"1", url}));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_TRUE(log.all.empty()) << log.all.front();
    EXPECT_EQ(links.running(), 0u) << "the finished opener was reaped";
}

TEST_F(SystemLinksTest, NonWebAddressesAreRefusedAndLogged) {
    tob::SystemLinkOpener links(log, opener.string());
    const std::vector<std::string> bad = {"javascript:alert(1)",  "file:///etc/passwd", "https://", "http://a b", "-h",
                                          "market://details?id=x"};
    for (const auto& url : bad) links.open(url, "");
    EXPECT_TRUE(calls(links).empty());
    ASSERT_EQ(log.all.size(), bad.size());
    // One message for each address, in the order they were opened.
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(log.all[i], "link refused: " + bad[i]);
}

TEST_F(SystemLinksTest, MissingOpenerIsLoggedNotFatal) {
    tob::SystemLinkOpener links(log, (dir / "no-such-opener").string());
    links.open("https://example.org/", "");
    // The failed start must be reported just once, and no process may be counted as running.
    ASSERT_EQ(log.all.size(), 1u);
    EXPECT_NE(log.all[0].find("https://example.org/"), std::string::npos);
    EXPECT_EQ(links.running(), 0u);
}

}  // namespace
