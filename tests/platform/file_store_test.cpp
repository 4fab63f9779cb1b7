/*
 * Exercises the on-disk store behind saved numbers and lists, with real files in a temporary
 * folder. A provider opens a store by name, values are set and committed in memory, and a flush
 * carries them to a ".store" file by way of a ".new" file beside it. Reload tests therefore flush
 * and then build a second provider, so that the values can come only from disk. Other tests put
 * broken, unreadable or foreign files in place first and check the log messages, what is left in
 * the folder and that nothing there is lost.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/file_store.h"

using namespace tob;
namespace fs = std::filesystem;

namespace {

// Shared ground for the tests: one folder and one list of log lines. Providers made in the same
// test add to the same list, so a loop over several cases has to clear it before each round or the
// message counts run on.
struct FileStoreTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> logs;
    void SetUp() override {
        // Process id and test name together keep test programs running at the same time out of
        // each other's folders. The folder is only named and cleared here, not made: tests that
        // plant files create it themselves, the others show that the store makes it when it
        // writes.
        dir = fs::temp_directory_path() / ("tobrenna-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    // Runs even when an ASSERT has left the test early, so a failing case leaves no folder behind.
    void TearDown() override { fs::remove_all(dir); }
    FileStoreProvider provider() {
        return FileStoreProvider(dir.string(), [this](const std::string& l) { logs.push_back(l); });
    }
    // A file that cannot be opened reads as an empty string, so a search for expected text then
    // fails instead of throwing.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileStoreTest, CommitThenReloadGivesBackNumbersAndLists) {
    {
        auto p = provider();
        auto s = p.open("tobrenna-");
        s->set("storedLevel", 7.0);
        s->set("storedmyArray", std::vector<double>{3, 1, 200});
        s->set("storedREALscore", -150.0);
        s->set("empty", std::vector<double>{});
        s->commit();
        // The commit alone would leave nothing on disk for the second provider to find.
        p.flushAll();
    }
    auto p = provider();
    auto s = p.open("tobrenna-");
    // std::get throws when the variant holds the other kind, so these lines check the kind as well
    // as the value; the empty list has to come back as a list, not as a missing key.
    EXPECT_EQ(std::get<double>(*s->get("storedLevel")), 7);
    EXPECT_EQ(std::get<std::vector<double>>(*s->get("storedmyArray")), (std::vector<double>{3, 1, 200}));
    EXPECT_EQ(std::get<double>(*s->get("storedREALscore")), -150);
    EXPECT_TRUE(std::get<std::vector<double>>(*s->get("empty")).empty());
    EXPECT_FALSE(s->get("absent"));
    // Covers both openings: the first found no file at all, and that is not worth a message.
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(p.open("tobrenna-"), s);  // one store object per name
}

// Five commits hold k at 0, 1, 2, 3 and 4 in turn. The callback runs for each of them, yet no file
// exists until the flush, which writes the last value only.
TEST_F(FileStoreTest, GroupedCommitsReachTheDiskOnlyAtFlush) {
    auto p = provider();
    auto s = std::dynamic_pointer_cast<FileStore>(p.open("tobrenna-"));
    int commits = 0;
    p.onCommit = [&] { ++commits; };
    for (int i = 0; i < 5; ++i) {
        s->set("k", double(i));
        s->commit();
    }
    EXPECT_EQ(commits, 5);
    EXPECT_FALSE(fs::exists(s->path()));
    p.flushAll();
    EXPECT_NE(read(s->path()).find("k = 4"), std::string::npos);
}

TEST_F(FileStoreTest, DamagedFileIsSetAsideLoggedAndTheStoreOpensEmpty) {
    // The second and fourth texts carry the "# end" line, so they must be caught by their contents
    // and not by a missing ending; the first stops inside a list and has no ending.
    const char* damaged[] = {"storedLevel = 3\nstoredmyArray = [1, 2,",  // cut short
                             "storedLevel = three\n# end\n",             // not a number
                             "\x01\x02\xff\xfe",                         // binary junk
                             "storedLevel 3\n# end\n"};                  // no '='
    for (const char* text : damaged) {
        // Each round starts from an empty folder, otherwise the files set aside in earlier rounds
        // would add to the count of one expected below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        { std::ofstream(dir / "tobrenna-.store") << text; }
        logs.clear();
        auto p = provider();
        auto s = p.open("tobrenna-");
        EXPECT_TRUE(s->all().empty()) << text;
        ASSERT_EQ(logs.size(), 1u) << text;
        EXPECT_NE(logs[0].find("damaged"), std::string::npos);
        int asideCount = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) {
                ++asideCount;
                EXPECT_EQ(read(e.path()), text);  // nothing destroyed
            }
        EXPECT_EQ(asideCount, 1);
    }
}

TEST_F(FileStoreTest, AnInterruptedWriteLeavesTheOldContent) {
    {
        auto p = provider();
        auto s = p.open("tobrenna-");
        s->set("storedLevel", 4.0);
        s->commit();
        p.flushAll();
    }
    // A crash during the next write leaves a half-written new file beside the old one.
    { std::ofstream(dir / "tobrenna-.store.new") << "storedLevel = 5\nstoredmy"; }
    auto p = provider();
    EXPECT_EQ(std::get<double>(*p.open("tobrenna-")->get("storedLevel")), 4);
    // The leftover ".new" file is passed over silently: it is neither loaded nor reported as
    // damage.
    EXPECT_TRUE(logs.empty());
}

// The first name would climb out of the store's folder, the second names no file; both are refused
// with an exception before any store is handed back.
TEST_F(FileStoreTest, StoreNamesThatAreNotPlainFileNamesAreRefused) {
    auto p = provider();
    EXPECT_THROW(p.open("../escape"), std::invalid_argument);
    EXPECT_THROW(p.open(""), std::invalid_argument);
}

// Counts the files beside the store that hold a damaged store set aside.
int setAsideCount(const fs::path& dir) {
    int n = 0;
    // The iterator throws if the folder does not exist, so callers create it first.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++n;
    return n;
}

TEST_F(FileStoreTest, AFailedWriteKeepsTheStoreDirtyAndIsTriedAgain) {
    auto p = provider();
    std::vector<std::string> told;
    p.onNotSaving = [&](const std::string& why) { told.push_back(why); };
    // The cast from what open returns reaches the members of the file-backed store that the test
    // needs: its path, its dirty flag and its replaceable write function.
    auto s = std::dynamic_pointer_cast<FileStore>(p.open("tobrenna-"));
    // A full disk: every write fails until it frees up.
    bool full = true;
    // The flag is captured by reference, so clearing it later lets the same function start writing
    // for real, with no need to install another one.
    s->writeFile = [&full](const std::string& path, const std::string& text, std::string* why) {
        if (!full) return writeFileReplacing(path, text, why);
        *why = "No space left on device";
        return false;
    };
    s->set("storedLevel", 3.0);
    s->commit();
    p.flushAll();
    s->set("storedLevel", 4.0);
    s->commit();
    p.flushAll();
    EXPECT_FALSE(fs::exists(s->path()));
    EXPECT_TRUE(s->dirty());
    ASSERT_EQ(told.size(), 1u);  // told once, not at every failed try
    EXPECT_NE(told[0].find("could not be written"), std::string::npos) << told[0];
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("not being saved"), std::string::npos) << logs[0];
    // The disk frees up: the next flush writes what is held, without a new commit.
    full = false;
    // Nothing was set or committed since the last failure. The store writes only because it stayed
    // dirty, and it writes 4, the newest value, not the 3 of the first failed try.
    p.flushAll();
    EXPECT_FALSE(s->dirty());
    EXPECT_NE(read(s->path()).find("storedLevel = 4"), std::string::npos);
    EXPECT_NE(logs.back().find("written again"), std::string::npos);
}

TEST_F(FileStoreTest, ALinkAtTheTemporaryPathIsReplacedNotFollowed) {
    fs::create_directories(dir);
    { std::ofstream(dir / "precious.txt") << "keep me"; }
    fs::create_symlink(dir / "precious.txt", dir / "tobrenna-.store.new");
    auto p = provider();
    auto s = std::dynamic_pointer_cast<FileStore>(p.open("tobrenna-"));
    s->set("storedLevel", 9.0);
    s->commit();
    p.flushAll();
    EXPECT_EQ(read(dir / "precious.txt"), "keep me");
    EXPECT_NE(read(s->path()).find("storedLevel = 9"), std::string::npos);
    // Reading the path follows links, so the check above would also pass through a link. This one
    // shows that the link itself was not renamed into the store's place.
    EXPECT_FALSE(fs::is_symlink(s->path()));
}

// Something that is not the game's at the temporary name (a folder, a FIFO) stays as it is,
// and the store is written through another name beside it.
TEST_F(FileStoreTest, SomethingNotOursAtTheTemporaryNameIsLeftAloneAndTheStoreStillWritten) {
    // The ASSERT inside the FIFO's lambda leaves only the lambda, not the test; it is allowed
    // there because the lambda returns void.
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "the-users"); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const auto& [what, make] : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path in_the_way = dir / "tobrenna-.store.new";
        make(in_the_way);
        // Looks at the entry itself without opening it; opening a FIFO to read could wait for a
        // writer that never comes.
        const auto type = fs::symlink_status(in_the_way).type();
        logs.clear();
        {
            auto p = provider();
            auto s = std::dynamic_pointer_cast<FileStore>(p.open("tobrenna-"));
            // Two rounds, so that the way round the obstacle is tried both when no store file
            // exists yet and when one has to be replaced.
            for (double level : {9.0, 10.0}) {
                s->set("storedLevel", level);
                s->commit();
                p.flushAll();
                EXPECT_FALSE(s->dirty()) << what;
            }
        }
        // The message after << is built only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(logs.empty()) << what << ": " << logs.front();
        EXPECT_NE(read(dir / "tobrenna-.store").find("storedLevel = 10"), std::string::npos) << what;
        EXPECT_EQ(fs::symlink_status(in_the_way).type(), type) << what;
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir)) ++entries;
        // With the folder in the way: the folder, "the-users" inside it and the store make 3. With
        // the FIFO: the FIFO and the store make 2.
        EXPECT_EQ(entries, type == fs::file_type::directory ? 3 : 2) << what;  // no temporary file left
    }
}

// Each store names itself in what it logs: only the saved progress speaks of progress.
TEST_F(FileStoreTest, EachStoreNamesItselfInItsMessages) {
    const struct {
        const char* name;
        const char* says;
        const char* instead;
    } stores[] = {
        {"tobrenna-", "saved progress", "the game starts from the beginning"},
        {"tobrenna-settings", "the sound settings store", "the sound settings start as they are at first"},
        {"tobrenna-games", "the games store", "achievements and best scores start empty"},
    };
    for (const auto& st : stores) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        { std::ofstream(dir / (std::string(st.name) + ".store")) << "broken\n"; }
        logs.clear();
        {
            // Built directly, without a provider, so the label has to be passed in; it is looked
            // up from the store's name. The broken file is met in the constructor, which gives the
            // first of the two messages.
            FileStore damaged((dir / (std::string(st.name) + ".store")).string(),
                              [this](const std::string& l) { logs.push_back(l); }, StoreLabel::forName(st.name));
            // ... and a write that fails.
            damaged.writeFile = [](const std::string&, const std::string&, std::string* why) {
                *why = "No space left on device";
                return false;
            };
            damaged.set("k", 1.0);
            damaged.commit();
            damaged.flush();
        }
        ASSERT_EQ(logs.size(), 2u) << st.name;
        for (const std::string& l : logs) {
            // rfind with position 0 can match only at the start, so the message must begin with
            // the store's own name for itself.
            EXPECT_EQ(l.rfind(st.says, 0), 0u) << l;
            // Holds both ways: the messages of "tobrenna-" must contain the word, those of the
            // other two must not.
            EXPECT_EQ(l.find("progress") == std::string::npos, std::string(st.name) != "tobrenna-") << l;
        }
        EXPECT_NE(logs[0].find(st.instead), std::string::npos) << logs[0];
        EXPECT_NE(logs[1].find("not being saved"), std::string::npos) << logs[1];
    }
}

// The file name is 240 + 6 = 246 bytes long. Adding ".damaged-" brings it to 255, the usual limit
// for a name, which leaves no room for anything after it.
TEST_F(FileStoreTest, ADamagedFileThatCannotBeSetAsideIsReportedSoAndNeverWrittenOver) {
    fs::create_directories(dir);
    // A name so long that no longer name beside it is possible: the rename aside fails.
    const fs::path path = dir / (std::string(240, 'x') + ".store");
    { std::ofstream(path) << "storedLevel = three\n# end\n"; }
    FileStore s(path.string(), [this](const std::string& l) { logs.push_back(l); });
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].find("set aside as"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("could not be set aside"), std::string::npos) << logs[0];
    s.set("storedLevel", 1.0);
    s.commit();
    s.flush();
    // A ".new" name of 250 bytes would still fit, so the length of the name is not what holds the
    // write back: the store itself must refuse to replace a file it could neither read nor move
    // away.
    EXPECT_EQ(read(path), "storedLevel = three\n# end\n");
}

// These files are not known to be damaged, only unreadable, so they stay under their own name.
// Reading them blindly could hang on the FIFO, never end on /dev/zero or take 64 MiB into memory
// for the file stretched with zeros.
TEST_F(FileStoreTest, AFileThatCannotBeReadIsRefusedNotSetAsideAndNotWrittenOver) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said;  // part of the message
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "FIFO"},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "device"},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "folder"},
        {"a huge file",
         [](const fs::path& p) {
             { std::ofstream(p) << "storedLevel = 3\n"; }
             fs::resize_file(p, 64u * 1024 * 1024);
         },
         "bytes"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (::geteuid() != 0)  // permissions do not hold the super-user back
        all.push_back({"a file without read permission",
                       [](const fs::path& p) {
                           { std::ofstream(p) << "storedLevel = 3\n# end\n"; }
                           fs::permissions(p, fs::perms::none);
                       },
                       "Permission denied"});
    for (const Case& c : all) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path path = dir / "tobrenna-.store";
        c.make(path);
        // Taken without following links: the device case is a link, and a store written over it
        // would turn the entry into a regular file.
        const auto before = fs::symlink_status(path).type();
        logs.clear();
        auto p = provider();
        auto s = p.open("tobrenna-");
        EXPECT_TRUE(s->all().empty()) << c.what;
        ASSERT_EQ(logs.size(), 1u) << c.what;
        EXPECT_NE(logs[0].find("is not read"), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(c.said), std::string::npos) << logs[0];
        EXPECT_EQ(setAsideCount(dir), 0) << c.what;
        // A commit and a flush after the refusal must not replace what lies at the path, although
        // the store now holds a value to save.
        s->set("storedLevel", 1.0);
        s->commit();
        p.flushAll();
        EXPECT_EQ(fs::symlink_status(path).type(), before) << c.what;
    }
}

TEST_F(FileStoreTest, AByteOrderMarkIsAcceptedAndInvalidUtf8IsDamage) {
    fs::create_directories(dir);
    { std::ofstream(dir / "tobrenna-.store") << "\xEF\xBB\xBFstoredLevel = 3\n# end\n"; }
    {
        auto p = provider();
        EXPECT_EQ(std::get<double>(*p.open("tobrenna-")->get("storedLevel")), 3);
        EXPECT_TRUE(logs.empty());
    }
    // The byte ff occurs nowhere in valid UTF-8. The pair c0 af is an overlong form: its payload
    // bits give 2f, the slash, which must be written as one byte.
    const std::string bad[] = {"stored\xffLevel = 3\n# end\n", "stored\xc0\xafLevel = 3\n# end\n",
                               std::string("storedLevel = 3\n\0\n# end\n", 22)};
    for (const std::string& text : bad) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        { std::ofstream(dir / "tobrenna-.store", std::ios::binary) << text; }
        logs.clear();
        auto p = provider();
        EXPECT_TRUE(p.open("tobrenna-")->all().empty());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("damaged"), std::string::npos) << logs[0];
        EXPECT_EQ(setAsideCount(dir), 1);
    }
}

}  // namespace
