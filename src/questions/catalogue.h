// The question catalogue: the tutorial question plus the numbered quiz
// questions, read from content/catalogue.json and checked before the game
// uses them.
#pragma once

#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

namespace tob {

// Where a question's picture comes from ("npm:<pkg>" or "deb:<pkg>" and a
// path or icon name inside it). The game itself only shows the built PNG.
struct PictureSource {
    std::string package;
    std::string path;
    bool operator==(const PictureSource&) const = default;
};

struct QuestionRecord {
    int questionNumber = 0;  // 0 for the tutorial record
    std::string wrongName1, wrongName2, wrongName3, correctName, fact;
    PictureSource picture;
    bool operator==(const QuestionRecord&) const = default;
};

struct Catalogue {
    QuestionRecord tutorial;
    std::vector<QuestionRecord> questions;                 // questions[i].questionNumber == i + 1
    const QuestionRecord* find(int questionNumber) const;  // nullptr when no such record (e.g. 0)
};

struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses and validates; throws CatalogueError whose message names the record
// ("question 17" or "tutorial") and the rule it breaks.
Catalogue loadCatalogue(const std::string& path);
constexpr std::size_t kMaxCatalogueBytes = 16 * 1024 * 1024;
constexpr int kMaxCatalogueDepth = 16;
Catalogue parseCatalogue(const std::string& jsonText);
// parseCatalogue's two halves, for a start made in pieces: the records as they are
// written (throws CatalogueError for what cannot be read), then their check (throws
// CatalogueError with every rule broken, one a line).
Catalogue readCatalogueRecords(const std::string& jsonText);
Catalogue loadCatalogueRecords(const std::string& path);
void checkCatalogue(const Catalogue& catalogue);
// loadCatalogueRecords a few records at a time, for a start that must not hold its
// thread for long: the file is read at once (throwing as loadCatalogueRecords does when
// it cannot be), and each call of the step returned reads the next recordsPerStep
// records into `into`, true once all are in. The same records and the same errors (any
// fault, and a text it cannot split by its records, is read whole).
std::function<bool()> loadCatalogueRecordsInSteps(const std::string& path, Catalogue& into,
                                                  std::size_t recordsPerStep);

// All rule violations found, each message as above; empty when the catalogue is sound.
std::vector<std::string> validateCatalogue(const Catalogue& catalogue);

}  // namespace tob
