// Finding content files: the roots in order, and another form of the same file (the
// browser's WebP pictures and Ogg Vorbis sounds) where the one asked for is absent.
#include "runtime/content_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path folderWith(const std::string& name, const std::vector<std::string>& files) {
    const fs::path dir = fs::temp_directory_path() / ("tobrenna-content-paths-" + name);
    fs::remove_all(dir);
    for (const auto& f : files) {
        fs::create_directories((dir / f).parent_path());
        std::ofstream(dir / f) << "x";
    }
    return dir;
}

TEST(ContentPaths, FindsTheFileAskedForFirstThenItsOtherForm) {
    const fs::path desktop = folderWith("desktop", {"pictures/001.png", "sounds/music.wav"});
    const fs::path web = folderWith("web", {"pictures/001.webp", "pictures/002.webp", "sounds/music.ogg"});
    struct Case {
        std::vector<std::string> roots;
        std::string asked, found;
    };
    const std::vector<Case> cases = {
        {{desktop}, "pictures/001.png", desktop / "pictures/001.png"},
        {{web}, "pictures/001.png", web / "pictures/001.webp"},
        {{web}, "sounds/music.wav", web / "sounds/music.ogg"},
        // The form asked for wins over the other form in an earlier root.
        {{web, desktop}, "pictures/001.png", desktop / "pictures/001.png"},
        {{web}, "pictures/003.png", ""},
        {{web}, "pictures/002", ""},    // no extension: no other form
        {{web}, "catalogue.json", ""},  // an extension with no other form
    };
    for (const Case& c : cases) {
        rt::ContentPaths paths{c.roots};
        EXPECT_EQ(paths.find(c.asked), c.found) << c.asked;
    }
}

}  // namespace
