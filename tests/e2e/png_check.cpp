// Checks screenshots of the game: every file must decode, must not be blank (it
// needs many distinct colours), and no two files may show the same picture.
//
//   png_check [--min-colours N] [--min-diff FRACTION] A.png B.png ...
//
// Prints one line per fault and exits with 1 when there is any.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "pictures/rgba_picture.h"

namespace {

struct Picture {
    std::string path;
    testpictures::RgbaPicture pixels;
};

size_t distinctColours(const Picture& p) {
    std::unordered_set<Uint32> seen;
    for (const SDL_Colour& c : p.pixels.px) seen.insert(Uint32(c.r) << 24 | Uint32(c.g) << 16 | Uint32(c.b) << 8 | c.a);
    return seen.size();
}

// The share of pixels that differ clearly (by more than a little rounding) between two pictures.
double differingShare(const Picture& a, const Picture& b) {
    const testpictures::RgbaPicture &x = a.pixels, &y = b.pixels;
    if (x.w != y.w || x.h != y.h) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < x.px.size(); ++i) {
        const SDL_Colour &p = x.px[i], &q = y.px[i];
        const int most = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        if (most > 8) ++differ;
    }
    return x.px.empty() ? 0.0 : double(differ) / double(x.px.size());
}

}  // namespace

int main(int argc, char** argv) {
    size_t minColours = 200;
    double minDiff = 0.02;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--min-colours" && i + 1 < argc)
            minColours = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--min-diff" && i + 1 < argc)
            minDiff = std::strtod(argv[++i], nullptr);
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: png_check [--min-colours N] [--min-diff FRACTION] A.png B.png ...\n");
        return 2;
    }
    if (IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "png_check: PNG support is missing: %s\n", IMG_GetError());
        return 2;
    }
    int faults = 0;
    std::vector<Picture> pictures;
    for (const auto& f : files) {
        Picture p{f, {}};
        std::string why;
        if (!testpictures::loadRgba(f, p.pixels, why)) {
            std::printf("FAIL %s does not decode: %s\n", f.c_str(), why.c_str());
            ++faults;
            continue;
        }
        const size_t colours = distinctColours(p);
        std::printf("%s: %dx%d, %zu colours\n", f.c_str(), p.pixels.w, p.pixels.h, colours);
        if (colours < minColours) {
            std::printf("FAIL %s looks blank: %zu distinct colours, at least %zu expected\n", f.c_str(), colours,
                        minColours);
            ++faults;
        }
        pictures.push_back(std::move(p));
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            const double share = differingShare(pictures[i], pictures[j]);
            if (share < minDiff) {
                std::printf("FAIL %s and %s show the same screen: only %.2f%% of pixels differ\n",
                            pictures[i].path.c_str(), pictures[j].path.c_str(), share * 100);
                ++faults;
            }
        }
    IMG_Quit();
    if (faults) std::printf("%d fault(s)\n", faults);
    return faults ? 1 : 0;
}
