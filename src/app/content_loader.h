#pragma once
// Reading the game's content at start: the screens' clip library and the question
// catalogue. Any fault stops the game with a message naming the file and the place.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform_bundle.h"
#include "questions/catalogue.h"
#include "runtime/content_paths.h"
#include "runtime/library.h"

namespace tob {

// The folder named by TOBRENNA_CONTENT_DIR, if set, then the content beside the executable.
rt::ContentPaths defaultContentPaths();
// The paths of content/screens/*.json in name order, the order they are loaded in.
std::vector<std::string> screenFiles(const rt::ContentPaths& paths);
// Loads every content/screens/*.json in name order, and checks how they fit together.
// Throws rt::ContentError.
void loadScreens(rt::Library& library, const rt::ContentPaths& paths);
// The credits of the picture sets, each picture, the fonts and the sounds, for the
// help panel, from pictures/credits.json. A missing or broken file gives one line saying so.
std::vector<CreditRow> loadCredits(const rt::ContentPaths& paths);
// Loads and checks content/catalogue.json. Throws CatalogueError.
Catalogue loadGameCatalogue(const rt::ContentPaths& paths);
// Its first half, the records as read; checkCatalogue is the second.
Catalogue loadGameCatalogueRecords(const rt::ContentPaths& paths);
// The same a few records at a time (see loadCatalogueRecordsInSteps).
std::function<bool()> loadGameCatalogueRecordsInSteps(const rt::ContentPaths& paths, Catalogue& into,
                                                      std::size_t recordsPerStep);

}  // namespace tob
