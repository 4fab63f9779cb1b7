// Checks screenshots of the game: every file must decode, must not be blank (it
// needs many distinct colours), and no two files may show the same picture.
//
//   png_check [--min-colours N] [--min-diff FRACTION] A.png B.png ...
//
// Prints one line per fault and exits with 1 when there is any.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Picture {
    std::string path;
    int w = 0, h = 0;
    std::vector<Uint32> rgba;  // one packed RGBA value per pixel
};

bool load(const std::string& path, Picture& out, std::string& why) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) {
        why = SDL_GetError();
        return false;
    }
    out.path = path;
    out.w = s->w;
    out.h = s->h;
    out.rgba.resize(size_t(s->w) * size_t(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = row + size_t(x) * 4;
            out.rgba[size_t(y) * size_t(s->w) + size_t(x)] =
                Uint32(p[0]) << 24 | Uint32(p[1]) << 16 | Uint32(p[2]) << 8 | Uint32(p[3]);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

size_t distinctColours(const Picture& p) {
    std::unordered_set<Uint32> seen(p.rgba.begin(), p.rgba.end());
    return seen.size();
}

// The share of pixels that differ clearly (by more than a little rounding) between two pictures.
double differingShare(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h) return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        const Uint32 x = a.rgba[i], y = b.rgba[i];
        int most = 0;
        for (int shift = 8; shift < 32; shift += 8) {
            const int d = std::abs(int((x >> shift) & 0xff) - int((y >> shift) & 0xff));
            most = d > most ? d : most;
        }
        if (most > 8) ++differ;
    }
    return a.rgba.empty() ? 0.0 : double(differ) / double(a.rgba.size());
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
        Picture p;
        std::string why;
        if (!load(f, p, why)) {
            std::printf("FAIL %s does not decode: %s\n", f.c_str(), why.c_str());
            ++faults;
            continue;
        }
        const size_t colours = distinctColours(p);
        std::printf("%s: %dx%d, %zu colours\n", f.c_str(), p.w, p.h, colours);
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
