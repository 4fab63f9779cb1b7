// Checks the web version's icons as its manifest declares them, by their pixels:
//
//   icon_check SITE_DIR      (reads SITE_DIR/manifest.webmanifest and the icons it names)
//
// Every icon decodes at its declared size and shows a mark. An icon is either "any" or
// "maskable", never both: one drawing cannot be both. A maskable icon is opaque to its
// edges, and everything outside the safe circle (40% of its size around the centre,
// all that every launcher's mask keeps) is its background colour, so no mask cuts the
// mark. There must be both kinds. Prints one line per fault and exits with 1 on any.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/rgba_picture.h"

namespace {

using Picture = testpictures::RgbaPicture;

int difference(const SDL_Colour& a, const SDL_Colour& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

int faults = 0;
void fault(const std::string& what) {
    std::printf("FAIL %s\n", what.c_str());
    ++faults;
}

// The mark: pixels that differ clearly from the background (or, for an "any" icon,
// that are not transparent), as a share of all.
double markShare(const Picture& p, const SDL_Colour* background) {
    size_t mark = 0;
    for (const auto& c : p.px)
        if (background ? difference(c, *background) > 24 : c.a > 0) ++mark;
    return double(mark) / double(p.px.size());
}

void checkMaskable(const std::string& name, const Picture& p) {
    const SDL_Colour background = p.at(0, 0);
    const double centreX = p.w / 2.0, centreY = p.h / 2.0, safe = 0.4 * std::min(p.w, p.h);
    size_t seeThrough = 0, outside = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const SDL_Colour& c = p.at(x, y);
            if (c.a != 255) ++seeThrough;
            // The pixel's centre; its edge pixels may be smoothed by a pixel's width.
            const double r = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
            if (r > safe + 1 && difference(c, background) > 8) ++outside;
        }
    if (seeThrough) fault(name + ": " + std::to_string(seeThrough) + " pixels are not opaque (a mask shows what is behind)");
    if (outside)
        fault(name + ": " + std::to_string(outside) +
              " pixels outside the safe circle are not the background (a mask cuts the mark)");
    const double share = markShare(p, &background);
    if (share < 0.2) fault(name + ": the mark covers only " + std::to_string(int(share * 100)) + "% of the icon");
    std::printf("%s: maskable, %dx%d, mark %d%%, all of it inside the safe circle: %s\n", name.c_str(), p.w, p.h,
                int(share * 100), outside ? "no" : "yes");
}

void checkAny(const std::string& name, const Picture& p) {
    const double share = markShare(p, nullptr);
    if (share < 0.5) fault(name + ": only " + std::to_string(int(share * 100)) + "% of the icon is drawn");
    std::printf("%s: any, %dx%d, drawn %d%%\n", name.c_str(), p.w, p.h, int(share * 100));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_check SITE_DIR\n");
        return 2;
    }
    const std::string site = argv[1];
    nlohmann::json manifest;
    try {
        std::ifstream in(site + "/manifest.webmanifest");
        if (!in) throw std::runtime_error("cannot be read");
        manifest = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::printf("FAIL %s/manifest.webmanifest: %s\n", site.c_str(), e.what());
        return 1;
    }
    if (IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "icon_check: PNG support is missing: %s\n", IMG_GetError());
        return 2;
    }
    std::set<std::string> kinds;
    for (const auto& icon : manifest.value("icons", nlohmann::json::array())) {
        const std::string src = icon.value("src", ""), sizes = icon.value("sizes", "");
        std::set<std::string> purposes;
        std::istringstream words(icon.value("purpose", "any"));
        for (std::string w; words >> w;) purposes.insert(w);
        if (purposes.size() != 1 || (!purposes.count("any") && !purposes.count("maskable"))) {
            fault(src + ": its purpose is \"" + icon.value("purpose", "") + "\", not one of any or maskable");
            continue;
        }
        Picture p;
        std::string why;
        if (!testpictures::loadRgba(site + "/" + src, p, why)) {
            fault(src + " does not decode: " + why);
            continue;
        }
        if (sizes != std::to_string(p.w) + "x" + std::to_string(p.h))
            fault(src + " is " + std::to_string(p.w) + "x" + std::to_string(p.h) + ", declared " + sizes);
        kinds.insert(*purposes.begin());
        if (purposes.count("maskable"))
            checkMaskable(src, p);
        else
            checkAny(src, p);
    }
    if (!kinds.count("any")) fault("the manifest has no \"any\" icon");
    if (!kinds.count("maskable")) fault("the manifest has no maskable icon");
    IMG_Quit();
    if (faults) std::printf("%d fault(s)\n", faults);
    return faults ? 1 : 0;
}
