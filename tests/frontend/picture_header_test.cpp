// A picture's size is read from its header before it is decoded: a small file claiming a
// huge picture, or a FIFO where a picture belongs, is refused with a message and drawn as
// nothing, while the pictures beside it draw as ever.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frontend/picture_header.h"
#include "frontend/stage_renderer.h"
#include "scene_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode hands over the bytes unchanged, which the header offsets used below depend on. A
// file that cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PictureHeaderTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        // Clearing it first removes what an earlier run with the same id may have left behind.
        dir = fs::temp_directory_path() / ("tob-picture-header-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "pics");
    }
    void TearDown() override { fs::remove_all(dir); }
    // A picture of w x h through SDL_image's own encoders (PNG, JPEG).
    void save(const fs::path& path, int w, int h, bool jpeg) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        // Opaque and in one colour: 200, 30, 90 is 0xc81e5a, the value the drawing test looks for
        // on the screen after a PNG round trip.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 90, 255));
        ASSERT_EQ(jpeg ? IMG_SaveJPG(s, path.c_str(), 80) : IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
};

// The sizes read from real files are those their decoder finds.
TEST_F(PictureHeaderTest, TheSizeReadFromTheHeaderIsTheDecodedSize) {
    std::vector<fs::path> files;
    save(dir / "a.png", 37, 11, false);
    save(dir / "b.jpg", 23, 41, true);
    files = {dir / "a.png", dir / "b.jpg"};
    // WebP, the browser version's pictures, lossy and lossless, from Debian's encoder when it is here.
    if (std::system("command -v cwebp >/dev/null 2>&1") == 0) {
        for (const char* how : {"-q 60", "-lossless", "-q 60 -alpha_q 30 -exact"}) {
            // The count of files so far makes each name new: a.png and b.jpg are already listed,
            // so the three encodings become c2, c3 and c4.webp.
            const fs::path out = dir / ("c" + std::to_string(files.size()) + ".webp");
            ASSERT_EQ(std::system(("cwebp -quiet " + std::string(how) + " " + (dir / "a.png").string() + " -o " +
                                   out.string())
                                      .c_str()),
                      0);
            files.push_back(out);
        }
    }
    for (const fs::path& f : files) {
        std::string why;
        // Only the file's bytes are passed, so the answer comes from the header alone. The
        // decoder's own result below is the yardstick.
        const auto size = tob::pictureSize(readAll(f), &why);
        ASSERT_TRUE(size) << f << ": " << why;
        SDL_Surface* decoded = IMG_Load(f.c_str());
        ASSERT_NE(decoded, nullptr) << IMG_GetError();
        EXPECT_EQ(size->width, decoded->w) << f;
        EXPECT_EQ(size->height, decoded->h) << f;
        // An empty string means the size is within the limits. Any other text is the reason for
        // refusing it.
        EXPECT_EQ(tob::pictureTooLarge(*size), "") << f;
        SDL_FreeSurface(decoded);
    }
}

TEST_F(PictureHeaderTest, HostilePicturesAreRefusedBeforeDecodingAndTheRestStillDraws) {
    save(dir / "pics" / "good.png", 4, 4, false);
    const std::string png = readAll(dir / "pics" / "good.png");
    // Writes v over four bytes, most significant first, as PNG stores its numbers: 60000 is 0xea60
    // and becomes 00 00 ea 60. The string must already reach past at + 3. In a PNG the width
    // stands at byte 16 and the height at byte 20, after the signature and the first chunk's
    // length and type.
    auto big32 = [](std::string& s, size_t at, unsigned long v) {
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // One bad picture: make puts it at the path it is given, where nothing exists yet, and said is
    // a piece of text the log line must contain.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"a 100-byte PNG that says 60000 x 60000",
         [&](const fs::path& p) {
             // substr takes at most 100 bytes, which still holds the whole size field. The header
             // chunk's checksum is left as it was, so the expected message depends on the size
             // being reported although the checksum no longer fits.
             std::string s = png.substr(0, 100);
             big32(s, 16, 60000);
             big32(s, 20, 60000);
             std::ofstream(p, std::ios::binary) << s;
         },
         "60000 x 60000 pixels"},
        {"a PNG of 9000 x 1 (too wide)",
         [&](const fs::path& p) {
             // 9000 x 1 is only 9000 pixels in area, so this case is refused for the length of one
             // side, not for the memory it would take.
             std::string s = png;
             big32(s, 16, 9000);
             big32(s, 20, 1);
             std::ofstream(p, std::ios::binary) << s;
         },
         "9000 x 1 pixels"},
        {"a lossless WebP that says 16384 x 16384",
         [](const fs::path& p) {
             // RIFF, WEBP, a VP8L chunk: signature 0x2f, then 14 bits each of width - 1 and height - 1.
             std::string s("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\xff\xff\xff\x0f\0\0\0\0\0\0\0\0\0", 34);
             // The length 34 is spelled out because the bytes contain zeros, at which a plain
             // literal would end. The bytes ff ff ff 0f hold 28 one bits, two fields of 14: each
             // is 16383, and one more makes 16384.
             std::ofstream(p, std::ios::binary) << s;
         },
         "16384 x 16384 pixels"},
        {"a JPEG that says 65535 x 65535",
         [](const fs::path& p) {
             // The start marker is followed by a frame header of length 0x0011, 8 bits a sample,
             // height ffff, width ffff and 3 components. The zeros after it fill the rest of that
             // segment, so it is the size and not a short file that is refused.
             std::ofstream(p, std::ios::binary) << std::string("\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03", 12)
                                                << std::string(64, '\0');
         },
         "65535 x 65535 pixels"},
        {"a PNG that says 0 x 5",
         [&](const fs::path& p) {
             std::string s = png;
             big32(s, 16, 0);
             big32(s, 20, 5);
             std::ofstream(p, std::ios::binary) << s;
         },
         "0 x 5 pixels"},
        {"a PNG cut inside its header", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << png.substr(0, 19); },
         "cut short"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "FIFO"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "folder"},
        {"text", [](const fs::path& p) { std::ofstream(p) << "<html>maintenance</html>"; }, "not a PNG, WebP"},
    };
    for (const Case& c : cases) {
        const fs::path bad = dir / "pics" / "bad.png";
        // The case before may have left a file, a FIFO or a folder here. mkfifo fails on a name
        // that exists, and opening a leftover FIFO for writing would block for want of a reader.
        fs::remove_all(bad);
        c.make(bad);
        // The bad picture comes first in the list, so the good one shows only if drawing goes on
        // after the refusal.
        scenefix::Scene s(R"({"Top": {"graphics": [
            {"image": "pics/bad.png", "box": [0, 0, 50, 50]},
            {"image": "pics/good.png", "box": [60, 0, 40, 40]}]}})",
                            120, 60);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 120, 60, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(r, nullptr);
        std::vector<std::string> lines;
        {
            tob::StageRenderer renderer(r, rt::ContentPaths{{dir.string()}});
            renderer.setLog([&](const std::string& l) { lines.push_back(l); });
            renderer.draw(s.stage, 120, 60);
            // The second draw meets the same bad picture again, and the single log line checked
            // below shows that it is not reported twice.
            renderer.draw(s.stage, 120, 60);
            EXPECT_EQ(renderer.cachedImages(), 1u) << c.what;
        }
        SDL_DestroyRenderer(r);
        auto at = [target](int x, int y) {
            // The pitch is in bytes, so a quarter of it is the row length in pixels. The mask
            // drops the alpha byte and leaves red, green and blue.
            return static_cast<std::uint32_t*>(target->pixels)[y * (target->pitch / 4) + x] & 0xffffff;
        };
        EXPECT_EQ(at(25, 25), 0u) << c.what;               // the refused picture draws nothing
        EXPECT_EQ(at(80, 20), 0xc81e5au) << c.what;        // the good one draws
        SDL_FreeSurface(target);
        // Fatal on purpose: lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), 1u) << c.what;             // said once
        EXPECT_NE(lines[0].find("bad.png is not shown: "), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << c.what << ": " << lines[0];
    }
}

}  // namespace
