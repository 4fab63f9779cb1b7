// The start-up check of the content folder against the build's list of its files.
#include "app/content_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs checkContentFolders on a small real folder, built anew for each test and removed
// afterwards. The tests damage a file, a link or the list itself, then compare the text of the
// error. The helper error() turns the outcome into a string, empty when the check passed.
class ContentCheck : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("tobrenna-content-check-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Creates root as well; an ofstream makes no folders, and write() would fail silently
        // without them.
        fs::create_directories(root / "sounds");
        write("catalogue.json", "{}");
        write("sounds/winds.wav", "RIFF....");
        // Sizes are in bytes: "{}" has 2 and "RIFF...." has 8.
        write("manifest.txt", "# sizes\n2 catalogue.json\n8 sounds/winds.wav\n");
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the check runs.
    void write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
    std::string error(const std::vector<std::string>& roots) {
        try {
            tob::checkContentFolders(rt::ContentPaths{roots});
        } catch (const tob::ContentFolderError& e) {
            return e.what();
        }
        return "";
    }
    fs::path root;
};

TEST_F(ContentCheck, AFolderMatchingItsListPasses) {
    EXPECT_EQ(error({root.string()}), "");
    // A folder of one's own without a list, put in front, is not checked.
    EXPECT_EQ(error({(root / "sounds").string(), root.string()}), "");
}

TEST_F(ContentCheck, NamesTheMissingOrDamagedFile) {
    write("sounds/winds.wav", "RIFF");
    EXPECT_EQ(error({root.string()}), (root / "sounds/winds.wav").string() + " is damaged: 4 bytes instead of 8");
    fs::remove(root / "sounds/winds.wav");
    EXPECT_EQ(error({root.string()}), (root / "sounds/winds.wav").string() + " is missing");
}

// An installed game's fonts are links to the system's font files, listed with "-": any
// size passes, a missing, empty or dangling one is named.
TEST_F(ContentCheck, AFileOfTheSystemsMayHaveAnySizeButMustBeThere) {
    fs::create_directories(root / "fonts");
    write("system-font.ttf", "a font of some size");
    fs::create_symlink(root / "system-font.ttf", root / "fonts/body.ttf");
    write("manifest.txt", "# sizes\n2 catalogue.json\n- fonts/body.ttf\n");
    EXPECT_EQ(error({root.string()}), "");
    // Writing to the target empties what the link leads to; the error still names the link.
    write("system-font.ttf", "");
    EXPECT_EQ(error({root.string()}), (root / "fonts/body.ttf").string() + " is empty");
    // Only the target goes, which leaves the link dangling. The later remove takes the link
    // itself, hence the shorter message.
    fs::remove(root / "system-font.ttf");
    EXPECT_EQ(error({root.string()}), (root / "fonts/body.ttf").string() + " is missing: it links to " +
                                          (root / "system-font.ttf").string() + ", which is not there");
    fs::remove(root / "fonts/body.ttf");
    EXPECT_EQ(error({root.string()}), (root / "fonts/body.ttf").string() + " is missing");
}

TEST_F(ContentCheck, ADamagedListIsNamedWithItsLine) {
    for (const std::string bad : {"2catalogue.json", "two catalogue.json", "2 ", "-1 x", "- ", "-x"}) {
        write("manifest.txt", "# sizes\n2 catalogue.json\n" + bad + "\n");
        EXPECT_EQ(error({root.string()}), (root / "manifest.txt").string() + " is damaged at line 3") << bad;
    }
}

TEST_F(ContentCheck, NoFolderWithAListStopsTheGame) {
    fs::remove(root / "manifest.txt");
    // The first folder still exists but has lost its list, so it no longer counts as a content
    // folder.
    const std::string message = error({root.string(), "/nonexistent/share/tobrenna"});
    EXPECT_NE(message.find("no content folder found"), std::string::npos) << message;
    EXPECT_NE(message.find("/nonexistent/share/tobrenna"), std::string::npos) << message;
}

}  // namespace
