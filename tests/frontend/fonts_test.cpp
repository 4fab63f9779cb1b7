// The fonts the build copies from the system: all there, with their licences, and
// able to show the en dash the game's texts use.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class FontsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

TEST_P(FontsTest, FontOpensAndHasTheEnDash) {
    const fs::path path = fs::path(TOBRENNA_TEST_CONTENT_DIR) / "fonts" / GetParam();
    TTF_Font* f = TTF_OpenFont(path.c_str(), 24);
    ASSERT_NE(f, nullptr) << path << ": " << TTF_GetError();
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, 0x2013));
    EXPECT_TRUE(TTF_GlyphIsProvided32(f, U'é'));
    TTF_CloseFont(f);
}

INSTANTIATE_TEST_SUITE_P(Roles, FontsTest, ::testing::Values("display.ttf", "body.ttf", "body-bold.ttf"));

TEST(FontLicencesTest, EachFontPackageHasItsLicence) {
    for (const char* package : {"fonts-comfortaa", "fonts-lato"}) {
        const fs::path licence =
            fs::path(TOBRENNA_TEST_CONTENT_DIR) / "fonts" / "LICENSES" / (std::string(package) + ".txt");
        ASSERT_TRUE(fs::exists(licence)) << licence;
        EXPECT_GT(fs::file_size(licence), 100u);
    }
}

}  // namespace
