#include "app/content_loader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/content_location.h"

namespace tob {

namespace fs = std::filesystem;

rt::ContentPaths defaultContentPaths() {
    rt::ContentPaths paths;
    if (const char* dir = std::getenv("TOBRENNA_CONTENT_DIR"); dir && *dir) paths.roots.push_back(dir);
    for (auto& root : contentBesideExecutable().roots) paths.roots.push_back(std::move(root));
    return paths;
}

void loadScreens(rt::Library& library, const rt::ContentPaths& paths) {
    const std::string dir = paths.find("screens");
    if (dir.empty()) throw rt::ContentError("the content folder has no screens/ folder");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) library.loadFile(f.string());
    library.checkStructure();  // before any clip of it is created
}

std::vector<std::string> loadCredits(const rt::ContentPaths& paths) {
    std::vector<std::string> lines;
    const std::string file = paths.find("pictures/CREDITS.txt");
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.empty()) lines.push_back("The picture credits (pictures/CREDITS.txt) are missing from this build.");
    lines.push_back("");
    lines.push_back(
        "Fonts: Comfortaa (display) and Lato (text), SIL Open Font License; their licences are in fonts/LICENSES.");
    lines.push_back("Sounds and music: made by Tobrenna's own synthesizer.");
    return lines;
}

Catalogue loadGameCatalogue(const rt::ContentPaths& paths) {
    const std::string file = paths.find("catalogue.json");
    if (file.empty()) throw CatalogueError("the content folder has no catalogue.json");
    return loadCatalogue(file);
}

}  // namespace tob
