#include "questions/catalogue.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "files/json_depth.h"
#include "files/json_split.h"
#include "files/safe_file.h"

namespace tob {

namespace {

constexpr int kQuestionCount = 200;
constexpr std::size_t kNameMin = 2, kNameMax = 18;
constexpr std::size_t kFactMin = 29, kFactMax = 196;

using nlohmann::json;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string recordLabel(const QuestionRecord& r, bool isTutorial) {
    return isTutorial ? std::string("tutorial") : "question " + std::to_string(r.questionNumber);
}

// Number of Unicode code points in a UTF-8 string (the parser has already
// rejected malformed UTF-8).
std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }));
}

// Case folding for comparing names: ASCII letters and the accented Latin
// letters that names like "Pére David's Deer" would use.
std::string folded(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < s.size()) {
            auto next = static_cast<unsigned char>(s[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
            out += static_cast<char>(c);
            out += static_cast<char>(next);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The words of a folded text: runs of letters and digits. Spaces, hyphens,
// apostrophes and the punctuation block of Unicode (dashes, curly quotes)
// separate them; other non-ASCII letters are part of a word.
std::vector<std::string> wordsOf(const std::string& folded) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto c = static_cast<unsigned char>(folded[i]);
        const bool punctuationBlock =
            c == 0xE2 && i + 2 < folded.size() && (static_cast<unsigned char>(folded[i + 1]) & 0xFEu) == 0x80u;
        if (punctuationBlock) i += 2;
        if (!punctuationBlock && (std::isalnum(c) || c >= 0x80)) {
            word += static_cast<char>(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool startsWith(const std::string& s, const std::string& part) { return s.compare(0, part.size(), part) == 0; }
bool endsWith(const std::string& s, const std::string& part) {
    return s.size() >= part.size() && s.compare(s.size() - part.size(), part.size(), part) == 0;
}

// Whether a word of a fact brings a name to mind: it is one of the name's
// words, or (three letters or more) the start or end of one, as "honey" is of
// "honeybee" and "deer" of "reindeer". A plural ending is tried off too.
bool wordPointsAt(const std::string& factWord, const std::vector<std::string>& nameWords) {
    std::vector<std::string> forms{factWord};
    if (factWord.size() > 4 && endsWith(factWord, "es")) forms.push_back(factWord.substr(0, factWord.size() - 2));
    if (factWord.size() > 3 && endsWith(factWord, "s")) forms.push_back(factWord.substr(0, factWord.size() - 1));
    for (const auto& form : forms)
        for (const auto& nameWord : nameWords)
            if (form == nameWord || (form.size() >= 3 && (startsWith(nameWord, form) || endsWith(nameWord, form))))
                return true;
    return false;
}

std::string fieldString(const json& obj, const char* field, const std::string& label) {
    const auto it = obj.find(field);
    if (it == obj.end()) throw CatalogueError(label + ": missing field " + quoted(field));
    if (!it->is_string()) throw CatalogueError(label + ": field " + quoted(field) + " must be a string");
    return it->get<std::string>();
}

QuestionRecord readRecord(const json& obj, const std::string& label, bool isTutorial) {
    if (!obj.is_object()) throw CatalogueError(label + ": record must be a JSON object");
    QuestionRecord r;
    if (!isTutorial) {
        const auto it = obj.find("questionNumber");
        if (it == obj.end()) throw CatalogueError(label + ": missing field \"questionNumber\"");
        if (!it->is_number_integer()) throw CatalogueError(label + ": field \"questionNumber\" must be an integer");
        const auto n = it->get<long long>();
        if (n < 1 || n > 1000000)
            throw CatalogueError(label + ": field \"questionNumber\" is out of range (" + std::to_string(n) + ")");
        r.questionNumber = static_cast<int>(n);
    }
    const std::string named = isTutorial ? label : "question " + std::to_string(r.questionNumber);
    r.wrongName1 = fieldString(obj, "wrongName1", named);
    r.wrongName2 = fieldString(obj, "wrongName2", named);
    r.wrongName3 = fieldString(obj, "wrongName3", named);
    r.correctName = fieldString(obj, "correctName", named);
    r.fact = fieldString(obj, "fact", named);
    const auto pic = obj.find("picture");
    if (pic == obj.end()) throw CatalogueError(named + ": missing field \"picture\"");
    if (!pic->is_object()) throw CatalogueError(named + ": field \"picture\" must be an object");
    r.picture.package = fieldString(*pic, "package", named + " picture");
    r.picture.path = fieldString(*pic, "path", named + " picture");
    return r;
}

using NameField = std::pair<const char*, const std::string*>;

// No name may hold another one ("Fly" and "Hoverfly", "Swan" and "Black
// Swan"): the longer is then often a kind of the shorter, and either way the
// player is left guessing which one the picture means.
void checkNoNameHoldsAnother(const std::string& label, const NameField (&names)[4],
                             std::vector<std::string>& problems) {
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const auto* longer = &names[i];
            const auto* shorter = &names[j];
            if (longer->second->size() < shorter->second->size()) std::swap(longer, shorter);
            const std::string outer = folded(*longer->second), inner = folded(*shorter->second);
            if (outer != inner && outer.find(inner) != std::string::npos)
                problems.push_back(label + ": " + longer->first + " " + quoted(*longer->second) + " contains " +
                                   shorter->first + " " + quoted(*shorter->second));
        }
}

// The fact is also the hint, so none of its words may point to the right name
// unless it points to a wrong one as well.
void checkFactHidesTheName(const QuestionRecord& r, const std::string& label, std::vector<std::string>& problems) {
    std::vector<std::vector<std::string>> wrongWords;
    for (const auto* wrong : {&r.wrongName1, &r.wrongName2, &r.wrongName3})
        wrongWords.push_back(wordsOf(folded(*wrong)));
    const auto correctWords = wordsOf(folded(r.correctName));
    std::vector<std::string> giveaways;
    for (const auto& word : wordsOf(folded(r.fact))) {
        if (!wordPointsAt(word, correctWords)) continue;
        if (std::any_of(wrongWords.begin(), wrongWords.end(), [&](const auto& w) { return wordPointsAt(word, w); }))
            continue;
        if (std::find(giveaways.begin(), giveaways.end(), word) == giveaways.end()) giveaways.push_back(word);
    }
    if (giveaways.empty()) return;
    std::string list;
    for (const auto& word : giveaways) list += (list.empty() ? "" : ", ") + quoted(word);
    problems.push_back(label + ": fact gives correctName " + quoted(r.correctName) + " away with " + list);
}

void checkRecord(const QuestionRecord& r, bool isTutorial, std::vector<std::string>& problems) {
    const std::string label = recordLabel(r, isTutorial);
    const NameField names[] = {{"wrongName1", &r.wrongName1},
                               {"wrongName2", &r.wrongName2},
                               {"wrongName3", &r.wrongName3},
                               {"correctName", &r.correctName}};
    for (const auto& [field, value] : names) {
        const auto n = codePoints(*value);
        if (n < kNameMin || n > kNameMax)
            problems.push_back(label + ": " + field + " " + quoted(*value) + " has " + std::to_string(n) +
                               " characters (names need " + std::to_string(kNameMin) + " to " +
                               std::to_string(kNameMax) + ")");
    }
    // Each wrong name must differ from the correct name and from the wrong names before it.
    for (int i = 0; i < 3; ++i) {
        const std::string mine = folded(*names[i].second);
        bool repeats = folded(r.correctName) == mine;
        for (int j = 0; j < i && !repeats; ++j) repeats = folded(*names[j].second) == mine;
        if (repeats)
            problems.push_back(label + ": " + names[i].first + " " + quoted(*names[i].second) +
                               " repeats another name of the record");
    }
    checkNoNameHoldsAnother(label, names, problems);
    checkFactHidesTheName(r, label, problems);
    const auto factLength = codePoints(r.fact);
    if (factLength < kFactMin || factLength > kFactMax)
        problems.push_back(label + ": fact has " + std::to_string(factLength) + " characters (facts need " +
                           std::to_string(kFactMin) + " to " + std::to_string(kFactMax) + ")");
}

}  // namespace

const QuestionRecord* Catalogue::find(int questionNumber) const {
    if (questionNumber < 1) return nullptr;
    const auto index = static_cast<std::size_t>(questionNumber - 1);
    if (index < questions.size() && questions[index].questionNumber == questionNumber) return &questions[index];
    for (const auto& q : questions)
        if (q.questionNumber == questionNumber) return &q;
    return nullptr;
}

std::vector<std::string> validateCatalogue(const Catalogue& catalogue) {
    std::vector<std::string> problems;

    // Numbering: exactly 1..200, in order, each once.
    std::map<int, int> seen;  // number -> how many records carry it
    for (const auto& q : catalogue.questions) ++seen[q.questionNumber];
    for (const auto& [number, count] : seen) {
        if (number < 1 || number > kQuestionCount)
            problems.push_back("question " + std::to_string(number) + ": number is outside 1 to " +
                               std::to_string(kQuestionCount));
        if (count > 1)
            problems.push_back("question " + std::to_string(number) + ": appears " + std::to_string(count) + " times");
    }
    for (int n = 1; n <= kQuestionCount; ++n)
        if (!seen.count(n))
            problems.push_back("question " + std::to_string(n) + ": missing record (numbering has a gap)");
    for (std::size_t i = 0; i < catalogue.questions.size(); ++i) {
        const int number = catalogue.questions[i].questionNumber;
        if (number != static_cast<int>(i) + 1 && seen[number] == 1 && number >= 1 && number <= kQuestionCount)
            problems.push_back("question " + std::to_string(number) + ": out of order (found at position " +
                               std::to_string(i + 1) + ")");
    }

    checkRecord(catalogue.tutorial, true, problems);
    for (const auto& q : catalogue.questions) checkRecord(q, false, problems);

    // Correct names identify the animals: no two questions may share one, and
    // the tutorial's animal must not come up again in the game.
    std::map<std::string, int> firstWithName;
    for (const auto& q : catalogue.questions) {
        const auto [it, fresh] = firstWithName.emplace(folded(q.correctName), q.questionNumber);
        if (!fresh)
            problems.push_back("question " + std::to_string(q.questionNumber) + ": correctName " +
                               quoted(q.correctName) + " repeats the correct name of question " +
                               std::to_string(it->second));
    }
    if (const auto it = firstWithName.find(folded(catalogue.tutorial.correctName)); it != firstWithName.end())
        problems.push_back("tutorial: correctName " + quoted(catalogue.tutorial.correctName) +
                           " is also the correct name of question " + std::to_string(it->second));
    return problems;
}

Catalogue parseCatalogue(const std::string& jsonText) {
    Catalogue catalogue = readCatalogueRecords(jsonText);
    checkCatalogue(catalogue);
    return catalogue;
}

Catalogue readCatalogueRecords(const std::string& jsonText) {
    json doc;
    try {
        // A catalogue is records of texts: values nested deeper than that are refused before it is read.
        if (tob::nestsDeeperThan(jsonText, kMaxCatalogueDepth))
            throw CatalogueError("catalogue: values nest more than " + std::to_string(kMaxCatalogueDepth) + " deep");
        doc = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        throw CatalogueError(std::string("catalogue: malformed JSON: ") + e.what());
    }
    if (!doc.is_object()) throw CatalogueError("catalogue: top level must be a JSON object");

    Catalogue catalogue;
    const auto tut = doc.find("tutorial");
    if (tut == doc.end()) throw CatalogueError("tutorial: missing record \"tutorial\"");
    catalogue.tutorial = readRecord(*tut, "tutorial", true);

    const auto qs = doc.find("questions");
    if (qs == doc.end()) throw CatalogueError("catalogue: missing field \"questions\"");
    if (!qs->is_array()) throw CatalogueError("catalogue: field \"questions\" must be an array");
    catalogue.questions.reserve(qs->size());
    for (std::size_t i = 0; i < qs->size(); ++i) {
        // Until its number is read, a record is known by its place in the list.
        const std::string label = "question at position " + std::to_string(i + 1);
        catalogue.questions.push_back(readRecord((*qs)[i], label, false));
    }
    return catalogue;
}

void checkCatalogue(const Catalogue& catalogue) {
    const auto problems = validateCatalogue(catalogue);
    if (problems.empty()) return;
    std::string message = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) message += "\n" + problems[i];
    throw CatalogueError(message);
}

Catalogue loadCatalogue(const std::string& path) {
    Catalogue catalogue = loadCatalogueRecords(path);
    checkCatalogue(catalogue);
    return catalogue;
}

Catalogue loadCatalogueRecords(const std::string& path) {
    // Read without blocking (a FIFO there is refused) and only up to a size no catalogue comes near.
    const tob::FileRead file = tob::readSmallFile(path, kMaxCatalogueBytes);
    if (file.outcome == tob::FileRead::Outcome::Missing) throw CatalogueError("catalogue: cannot open " + path);
    if (file.outcome == tob::FileRead::Outcome::Refused)
        throw CatalogueError("catalogue: cannot read " + path + ": " + file.why);
    return readCatalogueRecords(file.text);
}

std::function<bool()> loadCatalogueRecordsInSteps(const std::string& path, Catalogue& into,
                                                  std::size_t recordsPerStep) {
    tob::FileRead file = tob::readSmallFile(path, kMaxCatalogueBytes);
    if (file.outcome == tob::FileRead::Outcome::Missing) throw CatalogueError("catalogue: cannot open " + path);
    if (file.outcome == tob::FileRead::Outcome::Refused)
        throw CatalogueError("catalogue: cannot read " + path + ": " + file.why);
    struct Pending {
        std::string text;
        bool started = false;
        std::vector<tob::JsonSpan> questions;
        std::size_t next = 0;
        Catalogue read;
    };
    auto p = std::make_shared<Pending>();
    p->text = std::move(file.text);
    return [p, &into, recordsPerStep]() -> bool {
        // Anything amiss: the whole text read as it always was, which says what is wrong
        // (or, should it read after all, gives the records).
        auto whole = [&] {
            into = readCatalogueRecords(p->text);
            return true;
        };
        auto parse = [&p](const tob::JsonSpan& v) {
            return json::parse(p->text.begin() + std::ptrdiff_t(v.from), p->text.begin() + std::ptrdiff_t(v.to));
        };
        try {
            if (!p->started) {
                p->started = true;
                if (tob::nestsDeeperThan(p->text, kMaxCatalogueDepth)) return whole();
                const auto members = tob::jsonObjectMembers(p->text, {0, p->text.size()});
                if (!members) return whole();
                // As the whole text's object holds them: the last of a key that comes twice.
                std::map<std::string, const tob::JsonMember*> byKey;
                for (const tob::JsonMember& m : *members) byKey[json::parse(m.key).get<std::string>()] = &m;
                const auto tut = byKey.find("tutorial");
                const auto qs = byKey.find("questions");
                if (tut == byKey.end() || qs == byKey.end()) return whole();
                // What is not read record by record must still be JSON, as the whole reading insists.
                for (const tob::JsonMember& m : *members) {
                    if (&m == tut->second || &m == qs->second) continue;
                    if (!json::accept(p->text.begin() + std::ptrdiff_t(m.value.from),
                                      p->text.begin() + std::ptrdiff_t(m.value.to)))
                        return whole();
                }
                const auto list = tob::jsonArrayElements(p->text, qs->second->value);
                if (!list) return whole();
                p->questions = *list;
                p->read.tutorial = readRecord(parse(tut->second->value), "tutorial", true);
                p->read.questions.reserve(p->questions.size());
            }
            for (std::size_t n = 0; n < recordsPerStep && p->next < p->questions.size(); ++n, ++p->next) {
                const std::string label = "question at position " + std::to_string(p->next + 1);
                p->read.questions.push_back(readRecord(parse(p->questions[p->next]), label, false));
            }
        } catch (const std::exception&) {
            return whole();
        }
        if (p->next < p->questions.size()) return false;
        into = std::move(p->read);
        return true;
    };
}

}  // namespace tob
