// Tests for the question catalogue: the reader, every validator rule, the
// shipped catalogue and the built picture set.

#include "questions/catalogue.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace {

using nlohmann::json;

// Wrong names share no word with the animal's name, so no name holds another.
json record(int number, const std::string& animal) {
    // The number goes into the wrong names, so record 17 gets "Decoy A17" to "Decoy C17"; later
    // tests compare against these exact strings.
    const std::string n = std::to_string(number);
    json r = {{"wrongName1", "Decoy A" + n},
              {"wrongName2", "Decoy B" + n},
              {"wrongName3", "Decoy C" + n},
              {"correctName", animal},
              {"fact", "A made-up creature used only by these tests."},
              {"picture", {{"package", "npm:@iconify-json/noto"}, {"path", "cat"}}}};
    // Number 0 stands for the tutorial, which is stored without a questionNumber key; the reader
    // test expects it to come back as 0.
    if (number > 0) r["questionNumber"] = number;
    return r;
}

// A sound catalogue of 200 questions plus the tutorial.
json soundCatalogue() {
    json doc;
    doc["tutorial"] = record(0, "Tutorialbeast");
    doc["questions"] = json::array();
    // Question n sits at index n - 1, so index 16 in the tests below is question 17, "Beast 17".
    // "Beast 1" is held in "Beast 10", which is fine because names are searched for inside each
    // other within one record.
    for (int n = 1; n <= 200; ++n) doc["questions"].push_back(record(n, "Beast " + std::to_string(n)));
    return doc;
}

// Returns the CatalogueError text for a document, or an empty string when it is accepted.
// Validator rules show up here as well as reader errors, because parseCatalogue throws for both.
// An exception of another type is not caught and fails the calling test.
std::string errorOf(const json& doc) {
    try {
        tob::parseCatalogue(doc.dump());
    } catch (const tob::CatalogueError& e) {
        return e.what();
    }
    return "";
}

TEST(CatalogueReader, ReadsASoundCatalogueExactlyAsStored) {
    json doc = soundCatalogue();
    // The outer spaces and the non-ASCII dash would be lost if the reader trimmed or rewrote text.
    doc["questions"][16]["fact"] = "  Keeps its spaces – and its dash.  ";
    doc["questions"][16]["correctName"] = "Pére David's Deer";
    const auto cat = tob::parseCatalogue(doc.dump());
    ASSERT_EQ(cat.questions.size(), 200u);
    EXPECT_EQ(cat.tutorial.questionNumber, 0);
    EXPECT_EQ(cat.tutorial.correctName, "Tutorialbeast");
    const auto* q17 = cat.find(17);
    ASSERT_NE(q17, nullptr);
    EXPECT_EQ(q17->questionNumber, 17);
    EXPECT_EQ(q17->fact, "  Keeps its spaces – and its dash.  ");
    EXPECT_EQ(q17->correctName, "Pére David's Deer");
    EXPECT_EQ(q17->wrongName2, "Decoy B17");
    EXPECT_EQ(q17->picture.package, "npm:@iconify-json/noto");
    EXPECT_EQ(q17->picture.path, "cat");
    // find takes a question number, not an index: the tutorial's 0, a number past 200 and a
    // negative one all give a null pointer.
    EXPECT_EQ(cat.find(0), nullptr);
    EXPECT_EQ(cat.find(201), nullptr);
    EXPECT_EQ(cat.find(-3), nullptr);
    EXPECT_EQ(cat.find(200)->correctName, "Beast 200");
    EXPECT_TRUE(tob::validateCatalogue(cat).empty());
}

// One way to spoil the sound catalogue, with the pieces of text its error must hold. Order and
// exact wording between the pieces are left open, so a case may cover several problems at once.
struct BrokenCase {
    const char* what;
    // Edits the document in place. The test builds a fresh sound catalogue for each case, so edits
    // never add up.
    std::function<void(json&)> breakIt;
    std::vector<std::string> expected;  // every piece must appear in the error
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description
// instead of the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenCatalogue : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCatalogue, IsRejectedWithAMessageNamingRecordAndRule) {
    json doc = soundCatalogue();
    GetParam().breakIt(doc);
    const std::string error = errorOf(doc);
    // A fatal check, since searching an empty message for the pieces below would add a failure for
    // each one without telling more.
    ASSERT_FALSE(error.empty()) << GetParam().what << ": catalogue was accepted";
    for (const auto& piece : GetParam().expected)
        EXPECT_NE(error.find(piece), std::string::npos) << GetParam().what << ": \"" << piece << "\" not in: " << error;
}

// One code point over the longest name allowed, which is 18.
const std::string kLong19 = "Nineteen Characters";    // 19 code points
// Seventeen accented letters of two bytes each and a one-byte mark: 17 * 2 + 1 = 35. A limit
// counted in bytes would refuse it.
const std::string kUnicode18 = "Ééééééééééééééééé!";  // 18 code points, 35 bytes

// The edits use indexes from 0 while messages use question numbers, so index 49 is question 50.
// Renumbering that record to 201 makes two problems: 50 is missing and 201 is out of range. When
// the number itself is missing or has the wrong type, the message falls back to the position
// counted from 1, such as "question at position 17"; with a readable number it says "question 17".
INSTANTIATE_TEST_SUITE_P(
    Rules, BrokenCatalogue,
    ::testing::Values(
        BrokenCase{"duplicate correct name ignoring case",
                   [](json& d) { d["questions"][16]["correctName"] = "BEAST 3"; },
                   {"question 17", "correctName \"BEAST 3\"", "question 3"}},
        BrokenCase{"tutorial name equal to a question's",
                   [](json& d) { d["tutorial"]["correctName"] = "beast 42"; },
                   {"tutorial", "question 42"}},
        BrokenCase{"repeated wrong name",
                   [](json& d) { d["questions"][16]["wrongName2"] = "decoy a17"; },
                   {"question 17: wrongName2 \"decoy a17\" repeats another name of the record"}},
        BrokenCase{"wrong name equal to the correct one",
                   [](json& d) { d["questions"][4]["wrongName3"] = "Beast 5"; },
                   {"question 5: wrongName3 \"Beast 5\" repeats another name of the record"}},
        BrokenCase{"wrong name repeated in the tutorial",
                   [](json& d) { d["tutorial"]["wrongName1"] = "TUTORIALBEAST"; },
                   {"tutorial: wrongName1", "repeats another name"}},
        BrokenCase{"name too short",
                   [](json& d) { d["questions"][8]["wrongName1"] = "X"; },
                   {"question 9", "wrongName1 \"X\"", "1 characters"}},
        BrokenCase{"name too long",
                   [](json& d) { d["questions"][8]["correctName"] = kLong19; },
                   {"question 9", "correctName", "19 characters"}},
        BrokenCase{"empty name",
                   [](json& d) { d["tutorial"]["wrongName3"] = ""; },
                   {"tutorial", "wrongName3", "0 characters"}},
        BrokenCase{"fact too short",
                   [](json& d) { d["questions"][99]["fact"] = std::string(28, 'a'); },
                   {"question 100", "fact has 28 characters"}},
        BrokenCase{"fact too long",
                   [](json& d) { d["questions"][99]["fact"] = std::string(197, 'a'); },
                   {"question 100", "fact has 197 characters"}},
        BrokenCase{"missing record", [](json& d) { d["questions"].erase(199); }, {"question 200", "missing record"}},
        BrokenCase{"gap in numbering",
                   [](json& d) { d["questions"][49]["questionNumber"] = 201; },
                   {"question 50", "missing record", "question 201", "outside 1 to 200"}},
        BrokenCase{"number used twice",
                   [](json& d) { d["questions"][49]["questionNumber"] = 49; },
                   {"question 49: appears 2 times", "question 50: missing record"}},
        BrokenCase{"records out of order",
                   [](json& d) { std::swap(d["questions"][3], d["questions"][4]); },
                   {"question 5: out of order"}},
        BrokenCase{"too many records",
                   [](json& d) { d["questions"].push_back(record(201, "Extra")); },
                   {"question 201", "outside 1 to 200"}},
        BrokenCase{"wrong type of a text field",
                   [](json& d) { d["questions"][16]["fact"] = 7; },
                   {"question 17", "\"fact\" must be a string"}},
        BrokenCase{"missing text field",
                   [](json& d) { d["questions"][16].erase("wrongName3"); },
                   {"question 17", "missing field \"wrongName3\""}},
        BrokenCase{"wrong type of the number",
                   [](json& d) { d["questions"][16]["questionNumber"] = "17"; },
                   {"question at position 17", "\"questionNumber\" must be an integer"}},
        BrokenCase{"missing number",
                   [](json& d) { d["questions"][2].erase("questionNumber"); },
                   {"question at position 3", "missing field \"questionNumber\""}},
        BrokenCase{"picture not an object",
                   [](json& d) { d["questions"][0]["picture"] = "cat.svg"; },
                   {"question 1", "\"picture\" must be an object"}},
        BrokenCase{"picture path missing",
                   [](json& d) { d["tutorial"]["picture"].erase("path"); },
                   {"tutorial picture", "missing field \"path\""}},
        BrokenCase{"record not an object",
                   [](json& d) { d["questions"][5] = json::array(); },
                   {"question at position 6", "must be a JSON object"}},
        BrokenCase{"tutorial missing", [](json& d) { d.erase("tutorial"); }, {"tutorial", "missing"}},
        BrokenCase{"questions not an array",
                   [](json& d) { d["questions"] = json::object(); },
                   {"\"questions\" must be an array"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& caseInfo) {
        // GoogleTest takes no spaces or punctuation in the name of a case, so these become
        // underscores: "wrong name repeated in the tutorial" turns into
        // "wrong_name_repeated_in_the_tutorial". Descriptions must still differ after this, as
        // names within a suite have to be unique. The cast matters because isalnum is undefined
        // for negative char values.
        std::string name;
        for (const char* p = caseInfo.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// One question's names and fact, and the give-away the validator must find
// in the fact (nullptr when the fact is fair).
struct HintCase {
    const char* what;
    const char* correctName;
    const char* wrongName1;
    const char* fact;
    // The quoted words as the message lists them, in the order they stand in the fact and joined
    // by a comma and a space.
    const char* giveaway;
};

// Names the case in failure output, as the overload for BrokenCase does.
void PrintTo(const HintCase& c, std::ostream* os) { *os << c.what; }

class FactAsHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(FactAsHint, GivesTheNameAwayOnlyThroughAWordNoWrongNameShares) {
    const auto& c = GetParam();
    // Question 17 keeps "Decoy B17" and "Decoy C17" as its other wrong names, so a word shared
    // with a wrong answer can come from wrongName1 alone.
    json doc = soundCatalogue();
    doc["questions"][16]["correctName"] = c.correctName;
    doc["questions"][16]["wrongName1"] = c.wrongName1;
    doc["questions"][16]["fact"] = c.fact;
    const std::string error = errorOf(doc);
    // A fair fact has to leave the whole document without an error, so its names and length must
    // obey the other rules too.
    if (!c.giveaway) {
        EXPECT_EQ(error, "") << c.what;
        return;
    }
    // The full message is compared, not a piece of it, so a missing word, an extra word or a
    // second problem fails the case.
    const std::string expected =
        std::string("question 17: fact gives correctName \"") + c.correctName + "\" away with " + c.giveaway;
    EXPECT_EQ(error, expected) << c.what;
}

// A fact word counts when it matches a word of the name or, if longer than two letters, the start
// or end of one: "honey" opens "Honeybee" and "deer" closes "Reindeer". It stops counting when a
// wrong name shares it: "fly" ends both "Hoverfly" and "Butterfly", so it does not tell them
// apart. "An" opens "Anteater" but is too short to be a part, and "fox" does not match "Ox",
// because the name is not looked for inside fact words.
INSTANTIATE_TEST_SUITE_P(
    Rules, FactAsHint,
    ::testing::Values(HintCase{"a whole word of the name", "Blue Morpho", "Moth",
                               "Its wings shine blue in the rainforest sun.", "\"blue\""},
                      HintCase{"the start of a one-word name", "Honeybee", "Wasp",
                               "It makes honey and dances to show the way.", "\"honey\""},
                      HintCase{"the end of a one-word name", "Reindeer", "Moose",
                               "This Arctic deer pulls a sleigh in stories.", "\"deer\""},
                      HintCase{"a plural, in capitals, twice", "Lion", "Tiger",
                               "LIONS live in prides; young lions play.", "\"lions\""},
                      HintCase{"every word that points is listed", "Swallowtail", "Monarch",
                               "Its back wings end in a tail like a swallow's.", "\"tail\", \"swallow\""},
                      HintCase{"part of a hyphenated name", "Red-eyed Tree Frog", "Toad",
                               "Its eyes startle every hungry snake.", "\"eyes\""},
                      HintCase{"a two-letter name is matched whole", "Ox", "Yak",
                               "An ox pulls carts and ploughs on farms.", "\"ox\""},
                      HintCase{"a word a wrong name shares", "Hoverfly", "Butterfly",
                               "A harmless fly dressed up like a wasp.", nullptr},
                      HintCase{"a two-letter word is not a part", "Anteater", "Armadillo",
                               "An animal that licks up termites.", nullptr},
                      HintCase{"a word that only holds a short name", "Ox", "Yak",
                               "A fox-like beast of burden from long ago.", nullptr},
                      HintCase{"a dash splits words", "Yak", "Bison",
                               "Herders of Tibet ride it\u2013yak butter is their food.", "\"yak\""}),
    [](const ::testing::TestParamInfo<HintCase>& caseInfo) {
        // Same conversion as for the broken catalogues; the hyphen in "two-letter" becomes an
        // underscore too.
        std::string name;
        for (const char* p = caseInfo.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Holding is checked between any two names of a record, wrong ones included, and without regard to
// case. The message puts the longer name first, whichever field it is in.
TEST(CatalogueRules, NoNameOfAQuestionHoldsAnother) {
    struct Case {
        // Maps a field of question 17 to its new value; fields not listed keep the values from
        // record().
        std::map<std::string, std::string> names;
        std::string expected;  // empty when the names are fine
    };
    // "Seal" and "Sea Lion" are fine together: both begin with "Sea", but the space comes before
    // the "L", so neither holds the other. In the third and fifth cases the clash is between two
    // wrong names and the correct name has no part in it.
    const Case cases[] = {
        {{{"correctName", "Swan"}, {"wrongName2", "Black Swan"}},
         "question 17: wrongName2 \"Black Swan\" contains correctName \"Swan\""},
        {{{"correctName", "Hoverfly"}, {"wrongName3", "FLY"}},
         "question 17: correctName \"Hoverfly\" contains wrongName3 \"FLY\""},
        {{{"wrongName1", "Fly"}, {"wrongName2", "Hoverfly"}},
         "question 17: wrongName2 \"Hoverfly\" contains wrongName1 \"Fly\""},
        {{{"correctName", "Seal"}, {"wrongName1", "Sea Lion"}}, ""},
        {{{"correctName", "Goose"}, {"wrongName1", "Swan"}, {"wrongName2", "Black Swan"}},
         "question 17: wrongName2 \"Black Swan\" contains wrongName1 \"Swan\""},
    };
    for (const auto& c : cases) {
        json doc = soundCatalogue();
        for (const auto& [field, value] : c.names) doc["questions"][16][field] = value;
        // Comparing the whole text also shows that a pair is reported once and that no other rule
        // objects.
        EXPECT_EQ(errorOf(doc), c.expected);
    }
}

// These are the accepted ends of the ranges, 2 to 18 for names and 29 to 196 for facts. The values
// just outside, 1, 19, 28 and 197, are refused in the broken cases above.
TEST(CatalogueRules, LengthLimitsCountCodePointsAndAreInclusive) {
    json doc = soundCatalogue();
    doc["questions"][0]["correctName"] = kUnicode18;            // 18 code points but 35 bytes
    doc["questions"][1]["correctName"] = "Ox";                  // shortest allowed
    doc["questions"][2]["fact"] = std::string(29, 'a');         // shortest allowed
    doc["questions"][3]["fact"] = std::string(196, 'a');        // longest allowed
    // The dash takes three bytes in UTF-8, so 3 + 195 makes the 198 bytes.
    doc["questions"][4]["fact"] = "–" + std::string(195, 'a');  // 196 code points, 198 bytes
    EXPECT_NO_THROW(tob::parseCatalogue(doc.dump()));
}

// The two spellings differ in the bytes of their first letter as well, so lowering ASCII letters
// alone would leave them unequal. The later of the two questions is the one reported.
TEST(CatalogueRules, CaseIsIgnoredForAccentedLettersToo) {
    json doc = soundCatalogue();
    doc["questions"][0]["correctName"] = "Éland";
    doc["questions"][1]["correctName"] = "éLAND";
    const std::string error = errorOf(doc);
    EXPECT_NE(error.find("question 2: correctName \"éLAND\" repeats the correct name of question 1"), std::string::npos)
        << error;
}

// The catalogue is parsed while sound and spoiled afterwards, because parseCatalogue would throw
// on these faults. Calling the validator directly gives the problems as a list.
TEST(CatalogueRules, ValidatorListsEveryProblemOnce) {
    auto cat = tob::parseCatalogue(soundCatalogue().dump());
    // Index 9 is question 10, whose correct name is "Beast 10" already. Equal names also hold each
    // other, yet this must count as one repeat and not as a second problem.
    cat.questions[9].wrongName1 = "Beast 10";
    cat.questions[19].fact = "Too short.";
    cat.tutorial.correctName = "Beast 30";
    const auto problems = tob::validateCatalogue(cat);
    // Fatal, because the lines below index the list. The order is fixed as well: questions by
    // number, then the tutorial.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "question 10: wrongName1 \"Beast 10\" repeats another name of the record");
    EXPECT_EQ(problems[1], "question 20: fact has 10 characters (facts need 29 to 196)");
    EXPECT_EQ(problems[2], "tutorial: correctName \"Beast 30\" is also the correct name of question 30");
}

// The texts range from broken JSON to valid JSON of the wrong shape; the last one has an empty
// question list and no tutorial.
TEST(CatalogueReader, RejectsMalformedFilesWithAClearMessage) {
    for (const std::string text :
         {"", "{", "[1, 2]", "{\"tutorial\": 3}", "\"just a string\"", "{\"questions\": [] }"}) {
        try {
            tob::parseCatalogue(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const tob::CatalogueError& e) {
            const std::string message = e.what();
            // rfind with position 0 can match at the very start alone, so this tests for a prefix.
            // The message must say which part of the file it is about.
            EXPECT_TRUE(message.rfind("catalogue:", 0) == 0 || message.rfind("tutorial:", 0) == 0) << message;
        }
    }
    try {
        // Text cut off in the middle of an object has to be called a syntax error, not a missing
        // field.
        tob::parseCatalogue("{\"tutorial\": {");
        ADD_FAILURE();
    } catch (const tob::CatalogueError& e) {
        EXPECT_NE(std::string(e.what()).find("malformed JSON"), std::string::npos) << e.what();
    }
}

TEST(CatalogueReader, LoadReportsMissingFileAndReadsRealOne) {
    EXPECT_THROW(tob::loadCatalogue("/nonexistent/catalogue.json"), tob::CatalogueError);
    const auto file = std::filesystem::temp_directory_path() / "tobrenna_catalogue_test.json";
    {
        // The inner block ends the stream's life, which flushes and closes the file before
        // loadCatalogue opens it.
        std::ofstream out(file);
        out << soundCatalogue().dump(2);
    }
    const auto cat = tob::loadCatalogue(file.string());
    EXPECT_EQ(cat.questions.size(), 200u);
    std::filesystem::remove(file);
}

// The records of a catalogue file read whole and a few at a time, or the message thrown.
struct ReadRecords {
    // Stays empty when the read succeeds.
    std::string error;
    tob::Catalogue catalogue;
    // Counts the calls of the step function that returned; a whole read leaves it at 0.
    int steps = 0;
};

// If the load throws, the assignment does not happen and the catalogue stays empty. readInSteps
// copies that state so that the two results can be compared.
ReadRecords readWhole(const std::string& path) {
    ReadRecords r;
    try {
        r.catalogue = tob::loadCatalogueRecords(path);
    } catch (const tob::CatalogueError& e) {
        r.error = e.what();
    }
    return r;
}

// The step function fills r.catalogue through a reference while it runs, so the result must
// outlive it; here the function is gone when the try block ends. Errors may come from the starting
// call or from a later step, and both end in the same handler.
ReadRecords readInSteps(const std::string& path, std::size_t perStep) {
    ReadRecords r;
    try {
        const std::function<bool()> step = tob::loadCatalogueRecordsInSteps(path, r.catalogue, perStep);
        // The step returns true once the read is finished. That last call is counted too.
        for (bool done = false; !done; ++r.steps) done = step();
    } catch (const tob::CatalogueError& e) {
        r.error = e.what();
        // Steps before the error may have stored records already, while a failed whole read leaves
        // none.
        r.catalogue = {};
    }
    return r;
}

// Each text goes through both readers, and the message and records must agree exactly. This covers
// errors that a reader working record by record would meet in a different order from one that
// parses the whole text first.
TEST(CatalogueReader, ReadInStepsGivesTheRecordsAndErrorsOfAWholeRead) {
    std::ifstream shippedFile(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/catalogue.json");
    const std::string shipped((std::istreambuf_iterator<char>(shippedFile)), std::istreambuf_iterator<char>());
    json typo = soundCatalogue();
    typo["questions"][149]["correctName"] = 5;
    std::string typoAndBroken = typo.dump();
    // The quoted name is 11 characters long, so the stray word lands right after the value and
    // breaks the JSON in the last record. Question 150, with its wrong type, comes earlier in the
    // text, yet both readers must report the same error.
    typoAndBroken.insert(typoAndBroken.find("\"Beast 200\"") + 11, " tru");
    const std::string sound = soundCatalogue().dump();
    // Where a text is built from sound.substr(1), the opening brace is cut off so that another
    // member can be put in front. The json type sorts its keys, so "questions" comes before
    // "tutorial" in the dumped texts.
    const std::string texts[] = {
        shipped,
        soundCatalogue().dump(2),
        sound,
        // Another member beside the two, valid or not; the questions twice (the last counts).
        "{\"note\": [1, {\"a\": \"}\"}], " + sound.substr(1),
        "{\"note\": tru, " + sound.substr(1),
        "{\"questions\": 7, " + sound.substr(1),
        "{\"questions\": [{, " + sound.substr(1),
        // A record of the wrong kind, and the same with a broken record after it.
        typo.dump(),
        typoAndBroken,
        "{\"tutorial\": {}, \"questions\": 5}",
        "{\"tutorial\": 3, \"questions\": []}",
        "{\"questions\": []}",
        "[1, 2]",
        "{",
        "",
        sound + " x",
    };
    const auto dir = std::filesystem::temp_directory_path() / "tobrenna_catalogue_steps_test";
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const std::string& text : texts) {
        const auto file = dir / ("case" + std::to_string(n++) + ".json");
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(file) << text;
        const ReadRecords whole = readWhole(file.string());
        // One record per step, a size that does not divide 200 (28 steps of 7 leave 4 over), and a
        // size larger than the catalogue.
        for (std::size_t perStep : {std::size_t(1), std::size_t(7), std::size_t(1000)}) {
            const ReadRecords steps = readInSteps(file.string(), perStep);
            // The first 80 characters are enough to recognise the text without printing a whole
            // catalogue.
            EXPECT_EQ(steps.error, whole.error) << text.substr(0, 80);
            EXPECT_TRUE(steps.catalogue.tutorial == whole.catalogue.tutorial) << text.substr(0, 80);
            EXPECT_TRUE(steps.catalogue.questions == whole.catalogue.questions) << text.substr(0, 80);
            // With one record per step, 200 questions need at least 200 calls; fewer would mean
            // that a step reads more than it was asked to.
            if (whole.error.empty() && perStep == 1) {
                EXPECT_GE(steps.steps, int(whole.catalogue.questions.size()));
            }
        }
    }
    std::filesystem::remove_all(dir);
    tob::Catalogue unused;
    // A missing file is reported by the starting call, before any step runs.
    EXPECT_THROW(tob::loadCatalogueRecordsInSteps("/nonexistent/catalogue.json", unused, 1), tob::CatalogueError);
}

// ---- the catalogue the game ships -----------------------------------------

const std::string kShipped = std::string(TOBRENNA_TEST_CONTENT_DIR) + "/catalogue.json";

TEST(ShippedCatalogue, PassesTheValidator) {
    tob::Catalogue cat;
    // The catalogue is declared outside because the macro puts its statement in a scope of its
    // own. A failed load ends the test here.
    ASSERT_NO_THROW(cat = tob::loadCatalogue(kShipped));
    EXPECT_EQ(cat.questions.size(), 200u);
    EXPECT_TRUE(tob::validateCatalogue(cat).empty());
}

// Wrong answers that are correct elsewhere keep a player from ruling them out as unknown names,
// and the limit of five keeps one name from turning up too often. The tutorial's correct name
// counts as a known one, but its own wrong names are not counted.
TEST(ShippedCatalogue, WrongAnswersAreMostlyRealQuestionsAndNotOverused) {
    const auto cat = tob::loadCatalogue(kShipped);
    std::set<std::string> correct;
    for (const auto& q : cat.questions) correct.insert(q.correctName);
    correct.insert(cat.tutorial.correctName);
    std::map<std::string, int> uses;
    int fromCatalogue = 0, total = 0;
    auto count = [&](const tob::QuestionRecord& r) {
        for (const auto* w : {&r.wrongName1, &r.wrongName2, &r.wrongName3}) {
            ++uses[*w];
            ++total;
            // The comparison is exact, so a name spelled with other capitals than in its own
            // question does not count.
            if (correct.count(*w)) ++fromCatalogue;
        }
    };
    for (const auto& q : cat.questions) count(q);
    for (const auto& [name, n] : uses) EXPECT_LE(n, 5) << name << " is a wrong answer in " << n << " records";
    // Doubling avoids a division: 300 of 600 gives 600 and fails, 301 gives 602 and passes.
    EXPECT_GT(fromCatalogue * 2, total);  // more than half of the 600 question slots
}

TEST(ShippedCatalogue, FactsUseAnEnDashAndPicturesNameTheirSource) {
    const auto cat = tob::loadCatalogue(kShipped);
    bool dash = false;
    for (const auto& q : cat.questions) {
        // These are the UTF-8 bytes of the en dash. One fact that has it is enough for the check
        // after the loop.
        dash = dash || q.fact.find("\xE2\x80\x93") != std::string::npos;
        const auto& pkg = q.picture.package;
        EXPECT_TRUE(pkg.rfind("npm:", 0) == 0 || pkg.rfind("deb:", 0) == 0)
            << "question " << q.questionNumber << ": " << pkg;
        EXPECT_FALSE(q.picture.path.empty()) << "question " << q.questionNumber;
    }
    EXPECT_TRUE(dash);
}

// ---- the built picture set ------------------------------------------------

const std::filesystem::path kPictures = std::filesystem::path(TOBRENNA_TEST_CONTENT_DIR) / "pictures";

// The pictures are built as large as the game shows them, each a cut-out
// sticker: a transparent edge (no pasted box) and an animal that fills the tile.
// Raster art too small to fill it at twice its size, listed under "smaller" in
// pictures.json, is shown smaller and fills a smaller part of the tile.
constexpr int kPictureSize = 600;
// On a tile of 600 pixels this is 510 pixels.
constexpr double kMinSpan = 0.85;   // the subject's longer side, as a share of the tile's side
// Of the 360000 pixels in a tile this is 43200.
constexpr double kMinShare = 0.12;  // the share of the tile the subject covers
// The looser pair for the listed pictures: 360 pixels along the longer side and 21600 pixels
// covered.
constexpr double kMinSmallerSpan = 0.6;
constexpr double kMinSmallerShare = 0.06;

// Collects the keys under "smaller" as picture numbers, the same numbers that name the PNG files.
// Without the file or the entry the set is empty, and the stricter limits then hold for all
// pictures.
std::set<int> picturesShownSmaller() {
    std::ifstream in(std::filesystem::path(TOBRENNA_TEST_CONTENT_DIR) / "pictures.json");
    std::set<int> numbers;
    if (!in) return numbers;
    const json list = json::parse(in);
    if (list.contains("smaller"))
        for (const auto& [key, entry] : list["smaller"].items()) numbers.insert(std::stoi(key));
    return numbers;
}

TEST(PictureSet, EveryRecordHasAFullSizeCutOutPicture) {
    ASSERT_TRUE(std::filesystem::is_directory(kPictures)) << kPictures << " is missing: build the 'pictures' target";
    // IMG_Init returns the formats that are ready, so the PNG bit is masked out and compared.
    ASSERT_EQ(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, IMG_INIT_PNG) << IMG_GetError();
    int pngFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPictures))
        if (entry.path().extension() == ".png") ++pngFiles;
    // One for the tutorial and 200 for the questions. Counting the files also catches extra ones,
    // which the loop over the expected names would not notice.
    EXPECT_EQ(pngFiles, 201);
    const std::set<int> smaller = picturesShownSmaller();
    // The whole-number division gives 50, so at most 49 pictures may be listed as smaller.
    EXPECT_LT(smaller.size(), 201u / 4) << "most pictures must fill their tile";

    for (int n = 1; n <= 201; ++n) {
        char name[16];
        // Pads to three digits, so picture 7 is "007.png".
        std::snprintf(name, sizeof name, "%03d.png", n);
        const auto file = kPictures / name;
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << "picture missing";
        // Enough for the 8-byte signature and the start of the first chunk: a 4-byte length, then
        // the type at offset 12, which must be IHDR in a PNG.
        std::array<unsigned char, 24> head{};
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        ASSERT_EQ(in.gcount(), 24);
        const std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        ASSERT_TRUE(std::equal(signature.begin(), signature.end(), head.begin())) << "not a PNG";
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(head.data()) + 12, 4), "IHDR");

        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any byte order, which the
        // alpha lookup at x * 4 + 3 depends on.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // Freed before the check on the converted surface, so a failed conversion does not leak
        // the loaded one.
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr) << SDL_GetError();
        ASSERT_EQ(rgba->w, kPictureSize);
        ASSERT_EQ(rgba->h, kPictureSize);
        long covered = 0;
        // The bounds start inside out. If no pixel is solid enough, the width comes to -1 - 600 +
        // 1 = -600 and the span check fails.
        int edgeAlpha = 0, left = kPictureSize, right = -1, top = kPictureSize, bottom = -1;
        for (int y = 0; y < rgba->h; ++y) {
            // The pitch is the length of a row in bytes and may include padding, so width * 4
            // could not replace it.
            const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const int alpha = row[x * 4 + 3];
                // Taken before faint pixels are skipped, so that even a weak haze along the border
                // counts.
                if (x == 0 || y == 0 || x == rgba->w - 1 || y == rgba->h - 1) edgeAlpha = std::max(edgeAlpha, alpha);
                // Pixels less than about half opaque, such as soft shadows, count neither as cover
                // nor towards the bounds.
                if (alpha < 128) continue;
                ++covered;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        }
        SDL_FreeSurface(rgba);
        EXPECT_LE(edgeAlpha, 8) << "the picture's edge is not transparent: a backdrop or the art reaches the border";
        // Both bounds are inclusive, hence the + 1: columns 45 to 554 make 510 pixels, a span of
        // 0.85, which just passes.
        const double span = double(std::max(right - left + 1, bottom - top + 1)) / kPictureSize;
        const bool shownSmaller = smaller.count(n) > 0;
        EXPECT_GE(span, shownSmaller ? kMinSmallerSpan : kMinSpan) << "the animal does not fill the tile";
        EXPECT_GE(double(covered) / (double(kPictureSize) * kPictureSize), shownSmaller ? kMinSmallerShare : kMinShare)
            << "the animal covers too little of the tile";
    }
    IMG_Quit();
}

// Credit lines start with a three-digit picture number, then the animal's name from column 5 and
// further fields set apart by " | ". Lines of another form are passed over as plain text.
TEST(PictureSet, CreditsEveryPicture) {
    std::ifstream in(kPictures / "CREDITS.txt");
    ASSERT_TRUE(in) << "CREDITS.txt missing from " << kPictures;
    const auto cat = tob::loadCatalogue(kShipped);
    std::set<int> credited;
    std::string line;
    while (std::getline(in, line)) {
        // The length is tested first, so the later looks at positions 3 and 5 stay inside the
        // line.
        if (line.size() > 5 && std::isdigit(static_cast<unsigned char>(line[0])) && line[3] == ' ') {
            const int n = std::stoi(line.substr(0, 3));
            // Picture 1 is the tutorial and picture 2 is question 1 at index 0, hence n - 2. A
            // number outside 1 to 201 makes at() throw instead of reading beyond the list.
            const std::string& animal = n == 1 ? cat.tutorial.correctName : cat.questions.at(n - 2).correctName;
            // The 3 covers the separator, so a longer name that merely begins with the right one
            // does not match.
            EXPECT_EQ(line.substr(5, animal.size() + 3), animal + " | ") << line;
            // The search starts behind the first separator, so a second one must follow.
            EXPECT_NE(line.find(" | ", 5 + animal.size() + 3), std::string::npos) << line;
            credited.insert(n);
        }
    }
    // A set counts different numbers, so a picture credited twice cannot hide one that is missing.
    EXPECT_EQ(credited.size(), 201u);
}

}  // namespace
