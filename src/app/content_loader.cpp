/*
 * Finds the game's content through ContentPaths and hands it to the parsers of the screens and the
 * catalogue, while the credits are parsed here. Missing screens or a missing catalogue throw, but
 * missing credits only change what is listed.
 */
#include "app/content_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/content_location.h"
#include "files/safe_file.h"

namespace tob {

namespace fs = std::filesystem;

rt::ContentPaths defaultContentPaths() {
    rt::ContentPaths paths;
    // A variable that is unset or set to nothing adds no root.
    if (const char* dir = std::getenv("TOBRENNA_CONTENT_DIR"); dir && *dir) paths.roots.push_back(dir);
    for (auto& root : contentBesideExecutable().roots) paths.roots.push_back(std::move(root));
    return paths;
}

std::vector<std::string> screenFiles(const rt::ContentPaths& paths) {
    const std::string dir = paths.find("screens");
    if (dir.empty()) throw rt::ContentError("the content folder has no screens/ folder");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // directory_iterator promises no order, so without the sort the loading order could differ
    // between machines.
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.string());
    return names;
}

void loadScreens(rt::Library& library, const rt::ContentPaths& paths) {
    for (const std::string& file : screenFiles(paths)) library.loadFile(file);
    // Runs after the last file, when everything the screens may refer to in each other has been
    // loaded.
    library.checkStructure();  // before any clip of it is created
}

// Rows come out as sets, fonts, sounds and then pictures. The two lists are filled apart because
// the fonts and sounds go between them, and those two rows are added even when the file could not
// be used.
std::vector<CreditRow> loadCredits(const rt::ContentPaths& paths) {
    std::vector<CreditRow> sets, pictures;
    const std::string file = paths.find("pictures/credits.json");
    try {
        const FileRead read = file.empty() ? FileRead{} : readSmallFile(file, rt::Library::kMaxFileBytes);
        // Thrown only to reach the handler below, which treats an unread file like broken JSON and
        // drops this text.
        if (read.outcome != FileRead::Outcome::Read) throw std::runtime_error("missing");
        const nlohmann::json j = nlohmann::json::parse(read.text);
        // An absent key or a value that is not a string gives an empty cell, so one faulty text
        // field does not cost the whole list.
        auto text = [](const nlohmann::json& o, const char* key) {
            return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
        };
        for (const auto& set : j.at("packages"))
            sets.push_back(
                {text(set, "collection"), text(set, "author"), text(set, "licence"), text(set, "package"), true});
        for (const auto& pic : j.at("pictures")) {
            char number[16];
            // Pads to three digits, so 7 becomes "007"; a picture without a number shows "000". A
            // number of the wrong JSON type throws and ends in the handler below.
            std::snprintf(number, sizeof number, "%03d", pic.value("number", 0));
            pictures.push_back({std::string(number) + "  " + text(pic, "animal"), text(pic, "author"),
                                text(pic, "licence"), text(pic, "package")});
        }
    } catch (const std::exception&) {
        // The failure may come halfway through, so rows already read are replaced and the pictures
        // cleared rather than showing part of the credits.
        sets = {{"The picture credits are missing from this build.", "", "", "", true}};
        pictures.clear();
    }
    sets.push_back({"Fonts Comfortaa and Lato", "Johan Aakerlund; Łukasz Dziedzic", "SIL OFL 1.1",
                    "fonts-comfortaa, fonts-lato", true});
    sets.push_back({"Sounds and music", "made by Tobrenna", "", "", true});
    sets.insert(sets.end(), pictures.begin(), pictures.end());
    return sets;
}

Catalogue loadGameCatalogue(const rt::ContentPaths& paths) {
    // Reading and checking are separate calls; if the check throws, the caller receives no
    // catalogue.
    Catalogue catalogue = loadGameCatalogueRecords(paths);
    checkCatalogue(catalogue);
    return catalogue;
}

Catalogue loadGameCatalogueRecords(const rt::ContentPaths& paths) {
    const std::string file = paths.find("catalogue.json");
    if (file.empty()) throw CatalogueError("the content folder has no catalogue.json");
    return loadCatalogueRecords(file);
}

std::function<bool()> loadGameCatalogueRecordsInSteps(const rt::ContentPaths& paths, Catalogue& into,
                                                      std::size_t recordsPerStep) {
    // An absent file throws here, before any step function is returned. Nothing here calls
    // checkCatalogue on the records, unlike loadGameCatalogue.
    const std::string file = paths.find("catalogue.json");
    if (file.empty()) throw CatalogueError("the content folder has no catalogue.json");
    return loadCatalogueRecordsInSteps(file, into, recordsPerStep);
}

}  // namespace tob
