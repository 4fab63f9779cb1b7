#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_store.h"

using namespace tob;
namespace fs = std::filesystem;

namespace {

struct FileStoreTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> logs;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tobrenna-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    FileStoreProvider provider() {
        return FileStoreProvider(dir.string(), [this](const std::string& l) { logs.push_back(l); });
    }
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
        p.flushAll();
    }
    auto p = provider();
    auto s = p.open("tobrenna-");
    EXPECT_EQ(std::get<double>(*s->get("storedLevel")), 7);
    EXPECT_EQ(std::get<std::vector<double>>(*s->get("storedmyArray")), (std::vector<double>{3, 1, 200}));
    EXPECT_EQ(std::get<double>(*s->get("storedREALscore")), -150);
    EXPECT_TRUE(std::get<std::vector<double>>(*s->get("empty")).empty());
    EXPECT_FALSE(s->get("absent"));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(p.open("tobrenna-"), s);  // one store object per name
}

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
    const char* damaged[] = {"storedLevel = 3\nstoredmyArray = [1, 2,",  // cut short
                             "storedLevel = three\n# end\n",             // not a number
                             "\x01\x02\xff\xfe",                         // binary junk
                             "storedLevel 3\n# end\n"};                  // no '='
    for (const char* text : damaged) {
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
    EXPECT_TRUE(logs.empty());
}

TEST_F(FileStoreTest, StoreNamesThatAreNotPlainFileNamesAreRefused) {
    auto p = provider();
    EXPECT_THROW(p.open("../escape"), std::invalid_argument);
    EXPECT_THROW(p.open(""), std::invalid_argument);
}

}  // namespace
