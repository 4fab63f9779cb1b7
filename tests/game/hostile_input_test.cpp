// The store reader, the settings reader and the script reader over a table of hostile
// inputs: cut-short files, random bytes, text that is not UTF-8, huge numbers, deep
// nesting, NUL bytes and very long lines. None may crash (the suite also runs under
// the sanitizers); each gives a clear message; nothing good is overwritten.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "app/content_loader.h"
#include "driver/script_driver.h"
#include "game_fixture.h"
#include "platform/settings.h"
#include "platform/utf8.h"
#include "standins/local_services.h"

using gamefix::freshDir;

namespace {

namespace fs = std::filesystem;

// One row of the table: what names the case in a failure message, and text is the exact bytes
// given to the reader. The text may hold NUL bytes, so it has to stay a std::string and not pass
// through a C string.
struct Input {
    std::string what;
    std::string text;
};

// Hostile variants of a good text in the same format.
std::vector<Input> hostileVariants(const std::string& good, const std::string& alphabet) {
    std::vector<Input> out;
    out.push_back({"empty", ""});
    // The cuts stop at 7/8, so the whole good text is not among the variants. For a text of 40
    // bytes they keep 5, 10, 15 and so on up to 35 bytes, mostly ending inside a line.
    for (int eighth = 1; eighth < 8; ++eighth)
        out.push_back({"cut at " + std::to_string(eighth) + "/8", good.substr(0, good.size() * size_t(eighth) / 8)});
    // The seed is fixed and mt19937 gives the same sequence on every platform, so a failing random
    // input comes back the same on the next run.
    std::mt19937 random(20261223);
    for (int i = 0; i < 6; ++i) {
        // Sizes grow fourfold, from 2 bytes at i = 0 through 8, 32, 128 and 512 to 2048 at i = 5.
        std::string bytes(size_t(1) << (2 * i + 1), '\0');
        for (char& c : bytes) c = char(random() & 0xff);
        out.push_back({"random bytes " + std::to_string(i), bytes});
        std::string shaped(size_t(64) << i, ' ');
        // The alphabet must not be empty, or this divides by zero. Drawing from the format's own
        // characters gets further into a parser than raw bytes do, since brackets, separators and
        // digits turn up in wrong places.
        for (char& c : shaped) c = alphabet[random() % alphabet.size()];
        out.push_back({"random text of the format " + std::to_string(i), shaped});
    }
    // In order: a byte UTF-8 never uses, an overlong slash, a surrogate, a continuation byte with
    // no lead, a code point above U+10FFFF, and a three-byte sequence that lacks its last byte.
    for (const char* bad : {"\xff", "\xc0\xaf", "\xed\xa0\x80", "\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        std::string t = good;
        t.insert(t.size() / 2, bad);
        // The bad bytes go into the label as well, and the strict error handler would throw on
        // them. With replace and ASCII output the label stays printable.
        out.push_back(
            {"invalid UTF-8 " +
                 nlohmann::json(std::string(bad)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace),
             t});
    }
    // Each number is put where a store value, a store list, a setting and a script's advance would
    // hold it, so one text serves all the readers. 1e999 is beyond a double, 4.9e-324 is the
    // smallest one above zero, and -2147483649 is one below a 32-bit int.
    for (const char* number : {"1e999", "-1e999", "1e308", "4.9e-324", "99999999999999999999999999999", "0x1p99999",
                               "nan", "-inf", "1e300", "-2147483649"})
        out.push_back({std::string("the number ") + number,
                       "storedLevel = " + std::string(number) + "\nstoredmyArray = [" + number +
                           "]\nPUBLISHER_ID = " + number + "\nadvance " + number + "\n# end\n"});
    // A reader that recurses once for each bracket would need 100,000 stack frames here.
    out.push_back({"deep nesting", "storedmyArray = " + std::string(100000, '[') + std::string(100000, ']') + "\n"});
    // The length is given because the constructor would otherwise stop at the first NUL. It counts
    // 11 letters, a NUL, 4 characters, a line end, three NULs, 5 characters and a line end: 26.
    out.push_back({"NUL bytes", std::string("storedLevel\0 = 3\n\0\0\0# end\n", 26)});
    out.push_back(
        {"a NUL in the middle", good.substr(0, good.size() / 2) + std::string(1, '\0') + good.substr(good.size() / 2)});
    out.push_back({"a line of a million digits", "storedLevel = " + std::string(1000000, '7') + "\n# end\n"});
    out.push_back({"a key of a million letters", std::string(1000000, 'k') + " = 1\n# end\n"});
    std::string manyCommas = "storedmyArray = [";
    // The loop leaves a trailing comma, which the 1 added below completes, so the list is well
    // formed and has 100,001 entries. Only its length is unusual.
    for (int i = 0; i < 100000; ++i) manyCommas += "1,";
    out.push_back({"a list of a hundred thousand", manyCommas + "1]\n# end\n"});
    out.push_back({"only separators", std::string(5000, '=') + "\n" + std::string(5000, ',') + "\n"});
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    out.push_back({"CRLF line ends", crlf});
    out.push_back({"a byte-order mark", "\xEF\xBB\xBF" + good});
    return out;
}

// Binary mode keeps line ends as they are, which the byte for byte comparisons need. A file that
// can't be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A saved store as the game writes it, part way through a game.
std::string goodStore() {
    std::map<std::string, tob::StoreValue> v;
    std::vector<double> deck;
    // Leaves out the 28 multiples of 7, so the deck has 172 questions. The current question below,
    // 7, is one of those left out, which keeps the rule that the current question is no longer in
    // the deck.
    for (int q = 1; q <= 200; ++q)
        if (q % 7 != 0) deck.push_back(q);
    v["storedmyArray"] = deck;
    v["storedrandomGen"] = 7.0;
    v["storedLevel"] = 29.0;
    v["storedREALscore"] = 5120.0;
    v["storedfinal_score"] = 0.0;
    v["storedrategamenow"] = 1.0;
    return tob::FileStore::serialize(v);
}

// A store may do one of two things with a text: use it silently, or log once, start empty and keep
// the old file under another name. Either way it must then be able to save, and a second store
// must read that save without a complaint.
TEST(HostileInput, TheStoreReaderSetsAsideWhatItCannotUseAndNeverWritesOverIt) {
    const auto inputs = hostileVariants(goodStore(), "0123456789[],=.-+e# \nstoredLvl");
    int index = 0;
    for (const Input& in : inputs) {
        const fs::path dir = freshDir(std::to_string(index++));
        fs::create_directories(dir);
        const fs::path path = dir / "tobrenna-.store";
        { std::ofstream(path, std::ios::binary) << in.text; }
        // Declared outside the block because the store's callback holds a reference to it, so it
        // must outlive the store.
        std::vector<std::string> logs;
        {
            tob::FileStore store(path.string(), [&](const std::string& l) { logs.push_back(l); });
            std::vector<fs::path> aside;
            // Looked up before anything is written, so a file found here was set aside by the
            // constructor's reading alone.
            for (auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().find(".damaged-") != std::string::npos) aside.push_back(e.path());
            // The log decides which outcome is checked. A file set aside without a log line fails
            // in the else branch, and a log line without such a file fails in this one.
            if (!logs.empty()) {
                ASSERT_EQ(logs.size(), 1u) << in.what;
                EXPECT_NE(logs[0].find(path.string()), std::string::npos) << in.what << ": " << logs[0];
                EXPECT_TRUE(store.all().empty()) << in.what;
                // An ASSERT, since the next line indexes aside[0]. It ends the whole test, so the
                // inputs after this one are not tried.
                ASSERT_EQ(aside.size(), 1u) << in.what << ": " << logs[0];
                EXPECT_EQ(readAll(aside[0]), in.text) << in.what;  // set aside byte for byte
            } else {
                EXPECT_TRUE(aside.empty()) << in.what;
                for (const auto& [key, value] : store.all()) EXPECT_TRUE(tob::isValidUtf8(key)) << in.what;
            }
            store.set("storedLevel", 1.0);
            store.commit();
            store.flush();
            // Read a second time, after set, commit and flush, to show that saving leaves the kept
            // copy as it was.
            if (!aside.empty()) {
                EXPECT_EQ(readAll(aside[0]), in.text) << in.what;
            }
        }
        // What the store wrote is a store it can read again.
        std::vector<std::string> again;
        tob::FileStore reread(path.string(), [&](const std::string& l) { again.push_back(l); });
        EXPECT_TRUE(again.empty()) << in.what << ": " << (again.empty() ? "" : again[0]);
        // A missing key becomes -1, so it fails as a plain mismatch and not by reading an empty
        // optional.
        EXPECT_EQ(reread.get("storedLevel").value_or(tob::StoreValue(-1.0)), tob::StoreValue(1.0)) << in.what;
    }
}

TEST(HostileInput, AGameStartsFromAnyOfThemWithAStateThatHoldsTogether) {
    const auto inputs = hostileVariants(goodStore(), "0123456789[],=.-+e# \nstoredLvl");
    // Every third input only, as each one launches a whole game: 15 of the 45, among them the
    // empty file, the deep nesting and the million digits.
    for (size_t i = 0; i < inputs.size(); i += 3) {
        const std::string dir = freshDir(std::to_string(i));
        fs::create_directories(dir);
        { std::ofstream(fs::path(dir) / "tobrenna-.store", std::ios::binary) << inputs[i].text; }
        // The constructor launches the world, so the hostile store has to be on disk before this
        // line.
        gamefix::Game g(dir);
        g.toTitle();
        const auto& deck = g.root().deck.myArray;
        std::set<double> distinct(deck.begin(), deck.end());
        EXPECT_EQ(distinct.size(), deck.size()) << inputs[i].what;
        // NaN fails too, because it is not >= 1.
        for (double q : deck) EXPECT_TRUE(q >= 1 && q <= 200 && q == std::floor(q)) << inputs[i].what;
        EXPECT_EQ(distinct.count(g.num("randomGen")), 0u) << inputs[i].what;
        EXPECT_GE(g.num("gamelevel"), 0) << inputs[i].what;
        // Six is the number of keys goodStore sets. A missing file reads as an empty map, so a
        // game that saved nothing fails here.
        EXPECT_EQ(g.disk().size(), 6u) << inputs[i].what;  // and it is saved again in full
    }
}

// The local games store is read by the same reader, and its entries are then checked one by one.
TEST(HostileInput, TheGamesStoreKeepsOnlyEntriesAPlayCouldHaveWrittenAndShowsThem) {
    // The best lists are flat, each score followed by its date in seconds, so bestTotals holds two
    // entries and bestStreaks one.
    const std::string good =
        "unlocked = [1, 5, 7, 200]\nbestTotals = [900, 1766448000, 50, 1766448000]\n"
        "bestStreaks = [12, 1766448000]\n# end\n";
    auto inputs = hostileVariants(good, "0123456789[],=.-+e# \nunlockedbestTotalsStreaks");
    // These sit at the edges of the integer conversions and of the dates: 9223372036854775808 is
    // one past a signed 64-bit integer, and 253402300800 is one second past the year 9999. In
    // bestStreaks the score is a good 1, so there the date alone has to be judged.
    for (const char* number : {"1e999", "-1e308", "9223372036854775808", "-9223372036854775809", "nan", "inf",
                               "4.9e-324", "253402300800", "-1"})
        inputs.push_back({std::string("the number ") + number, "unlocked = [" + std::string(number) +
                                                                   "]\nbestTotals = [" + number + ", " + number +
                                                                   "]\nbestStreaks = [1, " + number + "]\n# end\n"});
    // Rank, score and day. The year part takes 1970 to 1999 by its first half and 2000 to 9999 by
    // its second, so a date that overflowed into another year doesn't match.
    const std::regex rowOfBest(R"(\d+\.  -?\d+   (19[7-9]\d|[2-9]\d\d\d)-\d\d-\d\d)");
    int index = 0;
    for (const Input& in : inputs) {
        tob::HeadlessOptions o;
        o.dataDir = freshDir(std::to_string(index++));
        // Needed for the test to reach the games object through world.localServices below.
        o.localServices = true;
        fs::create_directories(o.dataDir);
        { std::ofstream(fs::path(o.dataDir) / "tobrenna-games.store", std::ios::binary) << in.text; }
        tob::HeadlessWorld world(o);
        world.launch();
        auto& games = static_cast<tob::LocalGames&>(world.localServices->games());
        const std::vector<int> unlocked = games.unlocked();
        EXPECT_EQ(std::set<int>(unlocked.begin(), unlocked.end()).size(), unlocked.size()) << in.what;
        for (int q : unlocked) EXPECT_TRUE(q >= 1 && q <= 200) << in.what << ": " << q;
        for (const std::string& board : {world.settings.LEADERBOARD_TOTAL_ID, world.settings.LEADERBOARD_STREAK_ID})
            for (auto [score, date] : games.best(board)) {
                // The range runs from the lowest signed 32-bit value to the highest unsigned one.
                EXPECT_TRUE(score >= -2147483648LL && score <= 4294967295LL) << in.what << ": " << score;
                EXPECT_TRUE(date >= 0 && date <= 253402300799LL) << in.what << ": " << date;
            }
        // The view is asked for only after this call, and it is asserted before its children are
        // read.
        games.showLeaderboards();
        ASSERT_TRUE(games.view()) << in.what;
        for (const char* list : {"totals", "streaks"}) {
            // Each best score with a date between 1970 and 9999, or none.
            std::istringstream lines(*games.view()->child(list)->text());
            for (std::string l; std::getline(lines, l);)
                EXPECT_TRUE(l == "No scores yet" || std::regex_match(l, rowOfBest)) << in.what << ": " << l;
        }
    }
}

// The art and the catalogue as the game reads them at start, each with one hostile file among
// the good ones: refused with a message naming the file and what is wrong (no deep recursion,
// no float-to-integer overflow, no wait on a FIFO).
TEST(HostileInput, HostileContentIsRefusedAtStartWithAMessageNamingTheFile) {
    // Builds n + 1 clips, C0 to Cn, each holding the next and the last one empty. With n = 64 that
    // is 65 definitions, one more than the limit of 64 in the expected message.
    auto chainOfClips = [](int n) {
        std::string t = "{";
        for (int i = 0; i < n; ++i)
            t += "\"C" + std::to_string(i) + "\": {\"children\": [{\"name\": \"c\", \"clip\": \"C" +
                 std::to_string(i + 1) + "\"}]},\n";
        return t + "\"C" + std::to_string(n) + "\": {}}";
    };
    // Wraps n base objects around an innermost size. For n = 2 the style is {"base": {"base":
    // {"size": 12}}}.
    auto nestedStyles = [](int n) {
        std::string t = "{\"Styled\": {\"text\": \"x\", \"style\": ";
        for (int i = 0; i < n; ++i) t += "{\"base\": ";
        t += "{\"size\": 12}";
        for (int i = 0; i < n; ++i) t += "}";
        return t + "}}";
    };
    // said is a part of the message that the loader must give, so a case fails if the file is
    // refused for some other reason.
    struct Case {
        const char* what;
        const char* file;  // under the content folder
        std::string text;  // empty: a FIFO
        const char* said;
    };
    const Case cases[] = {
        {"a chain of 100,000 clip definitions", "screens/zz_hostile.json", chainOfClips(100000), "nest more than 64"},
        {"a chain of 65 clip definitions", "screens/zz_hostile.json", chainOfClips(64), "nest more than 64"},
        {"100,000 nested base styles", "screens/zz_hostile.json", nestedStyles(100000), "nest more than 64 deep"},
        {"a comment nested 100,000 deep", "screens/zz_hostile.json",
         "{\"A\": {\"comment\": " + std::string(100000, '[') + std::string(100000, ']') + "}}", "nest more than"},
        {"frames 1e300", "screens/zz_hostile.json", R"({"A": {"frames": 1e300}})", "frame number"},
        {"frames -1e300", "screens/zz_hostile.json", R"({"A": {"frames": -1e300}})", "frame number"},
        {"startFrame 1e300", "screens/zz_hostile.json",
         R"({"A": {"children": [{"name": "b", "clip": "B", "startFrame": 1e300}]}, "B": {}})", "frame number"},
        {"a label at 1e300", "screens/zz_hostile.json", R"({"A": {"frames": 2, "labels": {"x": 1e300}}})",
         "frame number"},
        {"graphic frames [1, 1e300]", "screens/zz_hostile.json",
         R"({"A": {"graphics": [{"rect": [0, 0, 1, 1], "frames": [1, 1e300]}]}})", "frame number"},
        {"a child at x 1e300", "screens/zz_hostile.json",
         R"({"A": {"children": [{"name": "b", "clip": "B", "x": 1e300}]}, "B": {}})", "from -1000000 to 1000000"},
        {"a text size of 1e300", "screens/zz_hostile.json", R"({"A": {"text": "x", "style": {"size": 1e300}}})",
         "from -1000000 to 1000000"},
        {"a FIFO as screens/title.json", "screens/title.json", "", "FIFO"},
        {"a FIFO as the catalogue", "catalogue.json", "", "FIFO"},
        {"a catalogue nested 100,000 deep", "catalogue.json", std::string(100000, '[') + std::string(100000, ']'),
         "nest more than"},
    };
    const fs::path built(TOBRENNA_TEST_CONTENT_DIR);
    int index = 0;
    for (const Case& c : cases) {
        const fs::path dir = freshDir("content-" + std::to_string(index++));
        fs::create_directories(dir / "screens");
        // The good files are copied to a fresh folder for each case, so the built content is never
        // changed and one case can't affect the next.
        for (const auto& e : fs::directory_iterator(built / "screens"))
            fs::copy_file(e.path(), dir / "screens" / e.path().filename());
        fs::copy_file(built / "catalogue.json", dir / "catalogue.json");
        const fs::path hostile = dir / c.file;
        // mkfifo fails when the name exists, and title.json and catalogue.json were just copied.
        // For a name that isn't there, remove does nothing and doesn't throw.
        fs::remove(hostile);
        // Opening a FIFO to read blocks until something opens it to write, and nothing here does.
        // A loader that opened it plainly would hang the test.
        if (c.text.empty())
            ASSERT_EQ(::mkfifo(hostile.c_str(), 0644), 0);
        else
            std::ofstream(hostile, std::ios::binary) << c.text;
        const rt::ContentPaths paths{{dir.string()}};
        std::string message;
        // If nothing throws, message stays empty and both searches below fail, so loading without
        // complaint counts as a failure. Screens load first, so the catalogue cases depend on the
        // copied screens being accepted.
        try {
            rt::Library library;
            tob::loadScreens(library, paths);
            tob::loadGameCatalogue(paths);
        } catch (const std::exception& e) {
            message = e.what();
        }
        // Only the stem is looked for, such as zz_hostile or title, so the message may give the
        // path in any form.
        EXPECT_NE(message.find(fs::path(c.file).stem().string()), std::string::npos)
            << c.what << ": " << message.substr(0, 300);
        EXPECT_NE(message.find(c.said), std::string::npos) << c.what << ": " << message.substr(0, 300);
        // Keeps the loader from quoting the input or the whole chain of names, which here can run
        // to 100,000 levels.
        EXPECT_LT(message.size(), 600u) << c.what;
    }
}

TEST(HostileInput, TheSettingsReaderRefusesWithAMessageNamingTheFile) {
    const std::string good =
        "# deployment\nPUBLISHER_ID = pub-1\nMAKER_STORE_URL = https://example.org/maker\nADS = off\n";
    for (const Input& in : hostileVariants(good, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_=:/.,# \nhttps")) {
        try {
            const tob::Settings s = tob::Settings::parse(in.text, "deploy.conf");
            // A throw from validate is caught by this macro and fails the test; it doesn't reach
            // the catch below. So parse itself has to refuse whatever validate would not accept.
            EXPECT_NO_THROW(s.validate()) << in.what;
        } catch (const tob::SettingsError& e) {
            // rfind from position 0 finds the name only at the very start, so this means the
            // message begins with the file name. An exception of another type is not caught and
            // fails the test.
            EXPECT_EQ(std::string(e.what()).rfind("deploy.conf", 0), 0u) << in.what << ": " << e.what();
        }
    }
}

// Runs each text as a whole script and then reads the output back: one JSON object to a line, each
// with t and type, and a message that isn't empty when the type is error.
TEST(HostileInput, TheScriptReaderAnswersEveryLineWithValidJson) {
    const std::string good = "advance 700\ntap Titlescreen.play_btn\nget gamelevel\nclip PRELOADER.closeAd\nstore\n";
    int index = 0;
    for (const Input& in : hostileVariants(good, "abcdefghijklmnopqrstuvwxyz.-_ \n0123456789")) {
        tob::HeadlessOptions o;
        o.dataDir = freshDir(std::to_string(index++));
        tob::HeadlessWorld world(o);
        std::ostringstream out;
        tob::ScriptDriver driver(world, out);
        world.launch();
        std::istringstream script(in.text);
        driver.run(script);
        std::istringstream lines(out.str());
        for (std::string l; std::getline(lines, l);) {
            nlohmann::json j;
            // The parse is an ASSERT because the checks below use j. Only 200 characters of the
            // line are shown, as a reply to a very long input could be long too.
            ASSERT_NO_THROW(j = nlohmann::json::parse(l)) << in.what << ": " << l.substr(0, 200);
            EXPECT_TRUE(j.contains("t") && j.contains("type")) << in.what;
            if (j["type"] == "error") {
                EXPECT_FALSE(j["message"].get<std::string>().empty()) << in.what;
            }
        }
        // The good script asks for advance 700 only, which fits under this bound, while obeying a
        // line such as advance 1e308 would go far past it.
        EXPECT_LE(world.loop.now(), 1000.0) << in.what;  // no hostile advance ran the clock on
    }
}

}  // namespace
