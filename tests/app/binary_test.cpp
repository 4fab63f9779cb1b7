// The built game as a process: a whole game through the scripted driver, and the
// real window under a virtual display.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "test_folders.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test processes that run at the same time out of each other's folders, and
// the tag keeps the tests of one process apart. create_directories accepts a folder that exists
// already.
fs::path scratch(const std::string& tag) {
    fs::path dir = testfolders::fresh("tobrenna-binary-" + std::to_string(::getpid()) + "-" + tag);
    fs::create_directories(dir);
    return dir;
}

// Runs the command through the shell and gathers its standard output until it closes; standard
// error comes along when the command itself says 2>&1. status gets the raw wait status from
// pclose, so it can be compared with 0 as it is, but an exit code such as 2 has to be taken out
// with WEXITSTATUS.
std::string runCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // status is not written on this path, so a caller's starting value of -1 stays and a command
    // that never ran is not taken for a success.
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = ::pclose(p);
    return out;
}

// Each line has to be JSON by itself: parse throws on anything else, an empty line included, and
// the exception fails the test. Commands whose output goes through here must keep other text out
// of it.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(nlohmann::json::parse(l));
    return lines;
}

// A player's whole game: the tutorial, 200 levels, the end-of-game panel, a new game.
std::string wholeGameScript() {
    std::ostringstream s;
    s << "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n"
         "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
         "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
         "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\ntap GAME.greatJob.next_photo\n";
    // The tutorial's question is answered above, so the loop starts at the first numbered level
    // and plays 200 of them, each with a right answer, a wait and a tap on Next.
    for (int level = 1; level <= 200; ++level) {
        s << "tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo\n";
        // The level that the tap on Next leads to, which decides what comes in between. Level 7
        // enters 8 and meets the ad, level 17 enters 18 and meets the review card, and level 71
        // enters 72 and meets both, the ad first.
        const int entered = level + 1;
        if (level < 200 && entered % 8 == 0) s << "ad dismissed\n";
        if (level < 200 && entered % 18 == 0) s << "tap GAME.review.later\n";
    }
    // The test picks its replies by this order: the first get, both clips and the first store
    // describe the finished game, and what follows the tap on try_again describes the new one.
    s << "get final_score\nclip GAME.tryagainend\nclip GAME.greatJob.next_photo\nstore\n"
         "tap GAME.tryagainend.try_again\nget gamelevel\nget REALscore\nstore\n";
    return s.str();
}

// Plays the script with a fixed seed, sorts the output lines by their type, and then checks the
// replies in the order the script asked for them.
TEST(Binary, AWholeGameThroughTheScriptedDriver) {
    const fs::path dir = scratch("whole");
    { std::ofstream(dir / "game.txt") << wholeGameScript(); }
    int status = -1;
    const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --seed 5 --script " +
                                           (dir / "game.txt").string() + " --data-dir " + (dir / "data").string(),
                                       &status);
    ASSERT_EQ(status, 0);
    const auto lines = jsonLines(out);
    std::vector<nlohmann::json> values, clips, stores;
    // A set, so that an unlock sent twice for the same id counts once: the 200 expected below are
    // different ones.
    std::set<std::string> unlocked;
    for (const auto& l : lines) {
        EXPECT_NE(l["type"], "error") << l.dump();
        if (l["type"] == "value") values.push_back(l);
        if (l["type"] == "clip") clips.push_back(l);
        if (l["type"] == "store") stores.push_back(l);
        if (l["type"] == "games" && l["op"] == "unlock") unlocked.insert(l["args"][0].get<std::string>());
    }
    // These two assert rather than expect because the code below indexes the vectors, and a
    // shorter one would be read past its end.
    ASSERT_EQ(values.size(), 3u);
    ASSERT_EQ(stores.size(), 2u);
    const long long finalScore = values[0]["value"].get<long long>();
    // The score must come to more than 280 a level on average, that is above 56000 for the 200
    // levels.
    EXPECT_GT(finalScore, 200 * 280);
    EXPECT_EQ(clips[0]["shown"], true);     // the end-of-game panel
    EXPECT_EQ(clips[1]["visible"], false);  // and no second Next
    EXPECT_EQ(stores[0]["values"]["storedfinal_score"], finalScore);
    // The stored level is the one after the last played: 201 when 200 are done.
    EXPECT_EQ(stores[0]["values"]["storedLevel"], 201);
    EXPECT_TRUE(stores[0]["values"]["storedmyArray"].empty());
    EXPECT_EQ(unlocked.size(), 200u);
    EXPECT_EQ(values[1]["value"], 1);  // the new game starts at level 1
    EXPECT_EQ(values[2]["value"], 0);
    EXPECT_EQ(stores[1]["values"], stores[0]["values"]);  // the restart writes nothing
}

// Screenshots drawn by one renderer that redraws only what changed, taken through a
// game, are the pixels of the same moments drawn whole.
TEST(Binary, ScreenshotsDrawnIncrementallyMatchFullRedraws) {
    const fs::path dir = scratch("incremental");
    // Writes one script with the same moves for either tag, the tag changing just the folder the
    // shots go to, and returns how many shots it asks for. The two runs can then be compared file
    // by file.
    auto script = [&](const std::string& tag) {
        const fs::path shots = dir / tag;
        fs::create_directories(shots);
        int n = 0;
        // Numbers the shots from 0 in the order of the calls. Since C++17 a chain of << evaluates
        // its operands from left to right, so the numbers follow the script even where one
        // statement takes several shots.
        auto shot = [&] { return "screenshot " + (shots / (std::to_string(n++) + ".png")).string() + "\n"; };
        std::ostringstream s;
        s << "advance 700\n"
          << shot() << "tap Titlescreen.play_btn\nadvance 1500\n"
          << shot() << "advance 2200\ntap PRELOADER.closeAd\nadvance 2100\n"
          << shot()
          << "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
             "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
          << shot() << "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600\n"
          << shot() << "tap GAME.greatJob.next_photo\n";
        // Eighteen levels are enough to meet the ad twice, on entering 8 and 16, and the review
        // card once, on entering 18, so that their coming and going is compared as well.
        for (int level = 1; level <= 18; ++level) {
            // Each level gives four shots, and levels 2, 7, 12 and 17 give two more, after the
            // hint and after the sticker.
            s << "advance 400\n" << shot();
            // The hint and a sticker, by where a player's finger goes.
            if (level % 5 == 2)
                s << "tap-at 642 42\nadvance 300\n" << shot() << "tap-at 553 343\nadvance 600\n" << shot();
            s << "tap GAME.variante.varianta_corecta\nadvance 700\n"
              << shot() << "advance 3500\n"
              << shot() << "tap GAME.greatJob.next_photo\nadvance 200\n"
              << shot();
            const int entered = level + 1;
            if (entered % 8 == 0) s << "ad dismissed\nadvance 100\n" << shot();
            if (entered % 18 == 0) s << "tap GAME.review.later\nadvance 100\n" << shot();
        }
        s << "key back\nadvance 300\n" << shot();
        { std::ofstream(dir / (tag + ".txt")) << s.str(); }
        // 89 in all: 5 before the loop, 18 * 4 = 72 in the levels, 8 for hints and stickers, 3
        // after ads and the review card, and 1 after Back.
        return n;
    };
    // One count does for both scripts, as the moves do not depend on the tag.
    const int shots = script("kept");
    script("full");
    for (const char* tag : {"kept", "full"}) {
        int status = -1;
        // Both runs get the same seed and a data folder of their own, so neither starts from
        // progress the other saved; --full-redraw is the one difference in how they draw.
        const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --render --seed 3 --script " +
                                               (dir / (std::string(tag) + ".txt")).string() + " --data-dir " +
                                               (dir / (std::string(tag) + "-data")).string() +
                                               (std::string(tag) == "full" ? " --full-redraw" : ""),
                                           &status);
        ASSERT_EQ(status, 0) << out;
        // The exit status alone would not do: a refused screenshot leaves it at 0, as a later test
        // shows.
        for (const auto& l : jsonLines(out)) EXPECT_NE(l["type"], "error") << l.dump();
    }
    for (int i = 0; i < shots; ++i) {
        const std::string name = std::to_string(i) + ".png";
        SDL_Surface* a = IMG_Load((dir / "kept" / name).c_str());
        SDL_Surface* b = IMG_Load((dir / "full" / name).c_str());
        ASSERT_TRUE(a && b) << name << ": " << IMG_GetError();
        // Both pictures are brought to one format of 32 bits a pixel, so that a pixel can be
        // compared as a single number whatever layout the PNG was loaded in.
        SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
        // Counted to the end instead of stopping at the first, so that a failure tells a stray
        // pixel from a whole region left undrawn.
        int differing = 0;
        // pitch is a row's length in bytes and may include padding, so rows are stepped by pitch /
        // 4 words and not by the width: with a pitch of 5120, row 2 starts at word 2560.
        for (int y = 0; y < ca->h; ++y)
            for (int x = 0; x < ca->w; ++x)
                if (static_cast<std::uint32_t*>(ca->pixels)[y * ca->pitch / 4 + x] !=
                    static_cast<std::uint32_t*>(cb->pixels)[y * cb->pitch / 4 + x])
                    ++differing;
        EXPECT_EQ(differing, 0) << "screenshot " << name;
        for (SDL_Surface* s : {a, b, ca, cb}) SDL_FreeSurface(s);
    }
}

// A store address that is a file: URL must stop the game, with the setting's name in the message.
TEST(Binary, RefusesABadSettingWithAClearMessage) {
    const fs::path dir = scratch("settings");
    { std::ofstream(dir / "deploy.conf") << "MAKER_STORE_URL = file:///etc/passwd\n"; }
    int status = -1;
    // The script comes from /dev/null and is therefore empty, so a game that took the setting
    // would run out of input instead of waiting for more. 2>&1 brings the message into out.
    const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --script - --settings " +
                                           (dir / "deploy.conf").string() + " </dev/null 2>&1",
                                       &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("MAKER_STORE_URL"), std::string::npos) << out;
}

TEST(Binary, AFolderGivenAsSettingsIsRefusedLikeAMissingFile) {
    const fs::path dir = scratch("settings-folder");
    // A folder is a case of its own because on Linux opening one for reading can succeed, with
    // just the read failing; a check of the opening alone would take it for an empty settings
    // file.
    for (const fs::path& given : {dir, dir / "absent.conf"}) {
        int status = -1;
        const std::string out = runCommand(
            std::string(TOBRENNA_BINARY) + " --headless --script - --settings " + given.string() + " </dev/null 2>&1",
            &status);
        EXPECT_NE(status, 0) << given;
        EXPECT_NE(out.find("settings file " + given.string()), std::string::npos) << out;
        // The driver's output lines carry a type, so the word's absence shows that not one of them
        // was written.
        EXPECT_EQ(out.find("\"type\""), std::string::npos) << out;  // the game did not start
    }
}

TEST(Binary, AScriptThatCannotBeReadStartsNoGame) {
    const fs::path dir = scratch("script-unreadable");
    // Made beforehand so that is_empty below has a folder to look at even when the game touches
    // nothing.
    fs::create_directories(dir / "data");
    // The absent file fails when it is opened, while the folder may open and fail at the first
    // read; both must give the same message and exit code.
    for (const fs::path& given : {dir / "absent.txt", dir}) {
        int status = -1;
        const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --script " + given.string() +
                                               " --data-dir " + (dir / "data").string() + " 2>&1",
                                           &status);
        // The same code as for an unknown option, and different from the 1 that broken content
        // gives.
        EXPECT_EQ(WEXITSTATUS(status), 2) << given;
        EXPECT_NE(out.find("the script " + given.string() + " cannot be read"), std::string::npos) << out;
        EXPECT_EQ(out.find("\"type\""), std::string::npos) << out;  // the game did not start
        EXPECT_TRUE(fs::is_empty(dir / "data")) << given;           // nor saved anything
    }
}

TEST(Binary, AHeadlessRunWithoutADataFolderRemovesTheFolderItMade) {
    const fs::path dir = scratch("tmp");
    int status = -1;
    // TMPDIR points the game at an empty folder of the test's own, where anything left behind
    // shows. The quotes around EOF keep the shell from expanding the script's lines.
    const std::string out = runCommand("TMPDIR=" + dir.string() + " " + std::string(TOBRENNA_BINARY) +
                                           " --headless --script - <<'EOF'\nadvance 700\nstore\nEOF",
                                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\"storedLevel\":0"), std::string::npos) << out;  // it did save, in a folder of its own
    // The message is evaluated just when the check fails, and then the folder has an entry, so the
    // iterator has something to point at.
    EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
}

// A run stopped from outside, by Ctrl-C, kill, a closed terminal or a reader of its output
// that went away, still removes its folder, and then ends by that signal.
TEST(Binary, AHeadlessRunStoppedFromOutsideStillRemovesTheFolderItMade) {
    struct Case {
        const char* what;
        int signal;  // sent to the game; 0: its output is closed instead
    };
    for (const Case& c :
         {Case{"Ctrl-C", SIGINT}, Case{"kill", SIGTERM}, Case{"a closed terminal", SIGHUP}, Case{"a reader gone", 0}}) {
        const fs::path dir = scratch("tmp-stopped");
        // in carries the script to the game and out carries the game's output back; in each pair,
        // index 0 is read from and index 1 is written to.
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        // Kept in a variable because putenv stores the pointer and not a copy: the text has to
        // stay alive until execl has passed the environment on.
        const std::string tmpdir = "TMPDIR=" + dir.string();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // From here to _exit is the child. If execl fails it leaves by _exit, which skips the exit
        // handlers and buffered output copied from the test process; the status 127 then fails the
        // check for a signal.
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // The duplicates at 0 and 1 are all the game needs. A copy of out[0] left open in it
            // would count as a reader, and its writes would raise no SIGPIPE once the test closes
            // its own end.
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            ::putenv(const_cast<char*>(tmpdir.c_str()));
            ::execl(TOBRENNA_BINARY, TOBRENNA_BINARY, "--headless", "--script", "-", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The game is running with its folder made, and its script's input stays open, so only
        // the stop can end it.
        const std::string line = "advance 700\n";
        // A few bytes fit in the pipe's buffer, so the write takes the whole line at once without
        // waiting for the game to read it.
        ASSERT_EQ(::write(in[1], line.data(), line.size()), ssize_t(line.size()));
        // Waits up to 1000 * 10 ms, about ten seconds, for the folder to appear. A signal sent
        // sooner could meet a game that has made nothing yet, and the removal would go untested.
        for (int i = 0; i < 1000 && fs::is_empty(dir); ++i) ::usleep(10000);
        EXPECT_FALSE(fs::is_empty(dir)) << c.what;
        int sent = c.signal;
        if (sent) {
            ::kill(pid, sent);
        } else {
            // Enough lines for the game to write its output, to no one.
            sent = SIGPIPE;
            ::close(out[0]);
            // 200 lines of 6 bytes make 1200, which the pipe's buffer holds, so the test cannot
            // block here while the game is ending.
            std::string more;
            for (int i = 0; i < 200; ++i) more += "store\n";
            EXPECT_EQ(::write(in[1], more.data(), more.size()), ssize_t(more.size()));
        }
        int status = 0;
        // Waiting comes before in[1] is closed: otherwise the end of the script could end the
        // game, and not the signal under test.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(in[1]);
        // For a sent signal the reading end stays open until the game is gone, so that a SIGPIPE
        // cannot be what ended it. In the last case it was closed above, and closing it again
        // could hit a descriptor reused since.
        if (c.signal) ::close(out[0]);
        // The game has to die by the signal itself: a handler that cleaned up and then called exit
        // would make WIFSIGNALED false, whatever code it chose.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sent) << c.what << ": status " << status;
        EXPECT_TRUE(fs::is_empty(dir)) << c.what << ": " << fs::directory_iterator(dir)->path();
    }
}

TEST(Binary, ABrokenCatalogueStopsTheGameNamingTheRecordAndTheRule) {
    const fs::path dir = scratch("catalogue");
    std::ifstream in(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/catalogue.json");
    nlohmann::json cat = nlohmann::json::parse(in);
    // Gives one question two equal names. Index 16 is the seventeenth question, and the message is
    // expected to count from 1.
    cat["questions"][16]["wrongName2"] = cat["questions"][16]["correctName"];
    { std::ofstream(dir / "catalogue.json") << cat.dump(1); }
    int status = -1;
    // The variable makes the game take its content from the scratch folder, which holds the
    // damaged catalogue.
    const std::string out = runCommand("TOBRENNA_CONTENT_DIR=" + dir.string() + " " + std::string(TOBRENNA_BINARY) +
                                           " --headless --script - </dev/null 2>&1",
                                       &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("question catalogue is broken"), std::string::npos) << out;
    EXPECT_NE(out.find("question 17"), std::string::npos) << out;
}

TEST(Binary, AClipThatContainsItselfStopsTheGameNamingTheFileAndTheClips) {
    const fs::path dir = scratch("cycle");
    // Copies the files that lie directly in screens, so the edit below touches the scratch copy
    // and not the test content.
    fs::copy(std::string(TOBRENNA_TEST_CONTENT_DIR) + "/screens", dir / "screens");
    // ordered_json keeps the members in the order of the file, where plain json would sort them by
    // name; the added child is then the one change in the content.
    nlohmann::ordered_json title;
    {
        std::ifstream in(dir / "screens" / "title.json");
        title = nlohmann::ordered_json::parse(in);
    }
    // The shortest loop there is: the clip is its own child, so building its children without a
    // check would never end.
    title["TitleScreen"]["children"].push_back({{"name", "again"}, {"clip", "TitleScreen"}});
    { std::ofstream(dir / "screens" / "title.json") << title.dump(1); }
    int status = -1;
    const std::string out = runCommand("TOBRENNA_CONTENT_DIR=" + dir.string() + " " + std::string(TOBRENNA_BINARY) +
                                           " --headless --script - </dev/null 2>&1",
                                       &status);
    // An orderly exit with code 1 is asked for, because running out of stack on endless nesting
    // would stop the game too, but with another status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
    EXPECT_NE(out.find("title.json: a clip contains itself: TitleScreen > TitleScreen"), std::string::npos) << out;
}

TEST(Binary, AMissingOrDamagedFontStopsTheGameNamingTheFontFile) {
    // A missing xvfb-run fails the test instead of skipping it, so a machine without it cannot
    // pass unnoticed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_FAIL() << "xvfb-run is not installed";
    const fs::path dir = scratch("font");
    fs::create_directories(dir / "fonts");
    const fs::path real = fs::path(TOBRENNA_TEST_CONTENT_DIR) / "fonts" / "body.ttf";
    {
        // The first kilobyte of the real font: it looks like a font but is cut short.
        std::ifstream in(real, std::ios::binary);
        std::string head(1024, '\0');
        in.read(head.data(), long(head.size()));
        std::ofstream(dir / "fonts" / "body.ttf", std::ios::binary) << head;
    }
    // Every way the game draws its words: screenshots of a headless run, a script played in the
    // window, and the window itself.
    const std::string window = "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' ";
    const std::string data = " --data-dir " + (dir / "data").string();
    // Each mode gets the same two broken fonts below. The first two end with their empty script;
    // the last has no script, so --quit-after bounds it should the game start after all.
    const std::string modes[] = {std::string(TOBRENNA_BINARY) + " --headless --render --script - </dev/null 2>&1",
                                 window + TOBRENNA_BINARY + data + " --script - </dev/null 2>&1",
                                 window + TOBRENNA_BINARY + data + " --quit-after 3000 2>&1"};
    // body.ttf stays cut short throughout. While display.ttf is there and broken the output must
    // name that one; once it is removed the output must name body.ttf.
    for (const std::string& mode : modes) {
        { std::ofstream(dir / "fonts" / "display.ttf") << "not a font"; }
        int status = -1;
        // The assignment stands before the whole command, so in the window modes the game inherits
        // it through env and xvfb-run.
        const std::string out = runCommand("TOBRENNA_CONTENT_DIR=" + dir.string() + " " + mode, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << mode << out;
        EXPECT_NE(out.find("a font is broken: " + (dir / "fonts" / "display.ttf").string()), std::string::npos)
            << mode << out;
        fs::remove(dir / "fonts" / "display.ttf");
        const std::string cut = runCommand("TOBRENNA_CONTENT_DIR=" + dir.string() + " " + mode, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << mode << cut;
        EXPECT_NE(cut.find("a font is broken: " + (dir / "fonts" / "body.ttf").string()), std::string::npos)
            << mode << cut;
    }
}

TEST(Binary, AScreenshotNeverWritesThroughALinkLeftAtItsTemporaryNameNorRemovesAFileThere) {
    const fs::path dir = scratch("shot-link");
    { std::ofstream(dir / "precious.txt") << "keep me"; }
    { std::ofstream(dir / "old.png.new") << "the user's own"; }
    // A link waits at the temporary name for shot.png: a write that followed it would overwrite
    // precious.txt. For old.png an ordinary file is in that place instead, and it must keep its
    // words.
    fs::create_symlink(dir / "precious.txt", dir / "shot.png.new");
    fs::create_symlink(dir / "precious.txt", dir / "old.png");  // a link at the name itself is replaced
    int status = -1;
    const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --render --script - <<'EOF'\n" +
                                           "advance 700\nscreenshot " + (dir / "shot.png").string() + "\nscreenshot " +
                                           (dir / "old.png").string() + "\nEOF",
                                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.find("\"error\""), std::string::npos) << out;
    // Reads through a link to the file behind it, so the words of precious.txt show whether
    // anything was written by way of either link.
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(dir / "precious.txt"), "keep me");
    EXPECT_EQ(read(dir / "old.png.new"), "the user's own");
    EXPECT_TRUE(fs::is_symlink(dir / "shot.png.new"));
    for (const char* name : {"shot.png", "old.png"}) {
        EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
        // Loading it proves a whole picture was written and not just a file made. SDL_FreeSurface
        // accepts null, so after a failed load the loop goes on to the next name.
        SDL_Surface* png = IMG_Load((dir / name).c_str());
        EXPECT_TRUE(png) << name;
        SDL_FreeSurface(png);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    // precious.txt, old.png.new, shot.png.new, shot.png and old.png make five.
    EXPECT_EQ(files, 5);  // no temporary file left behind
}

// Only a file is replaced by a screenshot: a device node, a FIFO, a folder or a link to a
// device at the path is refused with a message and stays what it was.
TEST(Binary, AScreenshotRefusesATargetThatIsNotAFileAndLeavesItAsItIs) {
    const fs::path dir = scratch("shot-not-file");
    // Opening a FIFO for writing normally blocks until someone reads it, and nobody does here, so
    // a game that simply opened its target could hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    fs::create_directories(dir / "folder.png");
    fs::create_symlink("/dev/null", dir / "null-link.png");
    // Each target is listed with the type it must still have afterwards. The link is listed as a
    // link, since what it points at is checked on its own at the end.
    std::vector<std::pair<std::string, fs::file_type>> targets = {{"fifo.png", fs::file_type::fifo},
                                                                  {"folder.png", fs::file_type::directory},
                                                                  {"null-link.png", fs::file_type::symlink}};
    // A device node of its own (as /dev/null is) where the machine lets us make one.
    if (::mknod((dir / "null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.push_back({"null.png", fs::file_type::character});
    std::string script = "advance 700\n";
    // All targets go into one script, so the later ones also show that a refusal does not stop the
    // run.
    for (const auto& [name, type] : targets) script += "screenshot " + (dir / name).string() + "\n";
    int status = -1;
    const std::string out = runCommand(std::string(TOBRENNA_BINARY) + " --headless --render --script - <<'EOF'\n" +
                                           script + "EOF",
                                       &status);
    // A refused screenshot is reported in the output and does not change the exit status.
    EXPECT_EQ(status, 0) << out;
    for (const auto& [name, type] : targets) {
        // symlink_status looks at the entry itself without following it, so a link that had been
        // replaced by a picture would be noticed.
        EXPECT_EQ(fs::symlink_status(dir / name).type(), type) << name;
        EXPECT_NE(out.find("screenshot " + (dir / name).string() + ": cannot write " + (dir / name).string()),
                  std::string::npos)
            << name << out;
    }
    EXPECT_NE(out.find("is a pipe (FIFO), not a file, and is left as it is"), std::string::npos) << out;
    EXPECT_NE(out.find("is a device, not a file, and is left as it is"), std::string::npos) << out;
    // Looks at the machine's own device: run with enough rights, a screenshot that replaced what
    // the link leads to would have turned it into a plain file.
    EXPECT_EQ(fs::symlink_status("/dev/null").type(), fs::file_type::character);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    // Counted from the list because the device node is there just when mknod was allowed: three
    // entries without it, four with it.
    EXPECT_EQ(files, int(targets.size()));  // no temporary file left behind
}

// A short run that reaches the game screen's first question and draws it.
constexpr const char* kFirstQuestionScript =
    "advance 700\ntap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n"
    "tap GAME.TUTORIAL.tut1.close_tutorial1\nget gamelevel\nclip GAME\n";

// Checks the replies to kFirstQuestionScript: one value and one clip, in that order. The ASSERT in
// it returns from this function alone, so the calling test would go on after a failure.
void expectFirstQuestion(const std::string& out) {
    std::vector<nlohmann::json> answers;
    for (const auto& l : jsonLines(out)) {
        EXPECT_NE(l["type"], "error") << l.dump();
        if (l["type"] == "value" || l["type"] == "clip") answers.push_back(l);
    }
    ASSERT_EQ(answers.size(), 2u) << out;
    EXPECT_EQ(answers[0]["value"], 0);  // the tutorial question
    EXPECT_EQ(answers[1]["shown"], true) << out;
}

TEST(Binary, VersionAndHelpPrintAndStop) {
    int status = -1;
    const std::string version = runCommand(std::string(TOBRENNA_BINARY) + " --version", &status);
    EXPECT_EQ(status, 0);
    // The dots of the version are escaped so that they match dots and nothing else. A revision in
    // parentheses may follow, of seven or more hexadecimal digits and perhaps marked as modified.
    // regex_match wants the whole output to fit, its line end included.
    const std::regex form("tobrenna " +
                          std::regex_replace(std::string(TOBRENNA_TEST_VERSION), std::regex("\\."), "\\.") +
                          "( \\(revision [0-9a-f]{7,}(-modified)?\\))?\n");
    EXPECT_TRUE(std::regex_match(version, form)) << version;

    const std::string help = runCommand(std::string(TOBRENNA_BINARY) + " --help", &status);
    EXPECT_EQ(status, 0);
    // The line break and two spaces tie the match to an option's own entry, so a mention inside
    // another option's description does not count.
    EXPECT_NE(help.find("\n  --version"), std::string::npos) << help;
    EXPECT_NE(help.find("\n  --quit-after MS"), std::string::npos) << help;

    const std::string wrong = runCommand(std::string(TOBRENNA_BINARY) + " --bogus 2>&1", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(wrong.find("unknown option \"--bogus\""), std::string::npos) << wrong;
}

TEST(Binary, AMovedGameLooksForItsContentOnlyBesideItself) {
    const fs::path dir = scratch("moved");
    fs::copy_file(TOBRENNA_BINARY, dir / "tobrenna");
    { std::ofstream(dir / "first.txt") << kFirstQuestionScript; }
    // Starting from / with the variable removed takes away the current folder and the environment
    // as ways to the content, which leaves the place of the program itself.
    const std::string command = "cd / && env -u TOBRENNA_CONTENT_DIR " + (dir / "tobrenna").string() +
                                " --headless --script " + (dir / "first.txt").string() + " 2>&1";
    int status = -1;
    // Alone, it must not reach back into the build folder it came from.
    std::string out = runCommand(command, &status);
    EXPECT_NE(status, 0) << out;
    // The game has to say what it misses, as a failure for some other reason would also give a
    // status other than 0.
    EXPECT_NE(out.find("content folder"), std::string::npos) << out;

    // The one change before the same command runs again, so the success that follows comes from
    // the folder beside the program.
    fs::copy(TOBRENNA_TEST_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    out = runCommand(command, &status);
    ASSERT_EQ(status, 0) << out;
    // Standard error is merged into out, so a stray message would fail here too, as a line that is
    // not JSON.
    expectFirstQuestion(out);
}

TEST(Binary, TheWindowShowsTheGameUnderAVirtualDisplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_FAIL() << "xvfb-run is not installed";
    const fs::path dir = scratch("window");
    const fs::path shot = dir / "window.png";
    int status = -1;
    // Removing SDL_VIDEODRIVER lets SDL open a real window on the virtual display, even if the
    // tests run with a driver that shows none. The dummy audio driver needs no sound device, and
    // -a picks a free display number. The screenshot is due at 2500 ms, a second before the game
    // quits.
    const std::string out =
        runCommand("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' " +
                       std::string(TOBRENNA_BINARY) + " --data-dir " + (dir / "data").string() +
                       " --screenshot-after 2500 " + shot.string() + " --quit-after 3500 2>&1",
                   &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(fs::exists(shot)) << out;
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(img);
    EXPECT_GE(img->w, 640);
    // Looks at every seventh pixel of every seventh row, about one in 49, which is plenty to tell
    // a drawn screen from a blank one.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img->h; y += 7)
        for (int x = 0; x < img->w; x += 7)
            colours.insert(static_cast<std::uint32_t*>(img->pixels)[y * (img->pitch / 4) + x]);
    SDL_FreeSurface(img);
    EXPECT_GT(colours.size(), 50u);  // the title screen drawn, not a blank window
    // The saved progress of the window's run is on disk.
    EXPECT_TRUE(fs::exists(dir / "data" / "tobrenna-.store"));
}

// The driver's commands played in the real window, in real time: taps reach the game,
// advance waits while the window runs its clock, screenshots come from the window.
TEST(Binary, TheWindowPlaysAScriptInRealTime) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_FAIL() << "xvfb-run is not installed";
    const fs::path dir = scratch("window-script");
    const fs::path shot = dir / "game.png";
    {
        std::ofstream(dir / "play.txt") << "advance 700\ntap Titlescreen.play_btn\nadvance 3700\n"
                                           "tap PRELOADER.closeAd\nadvance 300\nget gamelevel\nscreenshot "
                                        << shot.string() << "\nclip GAME\n";
    }
    int status = -1;
    const auto t0 = std::chrono::steady_clock::now();
    // Standard error is dropped here and not merged, because out is read as JSON line by line and
    // a message of xvfb-run or SDL would break that.
    const std::string out =
        runCommand("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' " +
                       std::string(TOBRENNA_BINARY) + " --data-dir " + (dir / "data").string() + " --script " +
                       (dir / "play.txt").string() + " 2>/dev/null",
                   &status);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(status, 0) << out;
    std::vector<nlohmann::json> values, clips;
    for (const auto& l : jsonLines(out)) {
        EXPECT_NE(l["type"], "error") << l.dump();
        if (l["type"] == "value") values.push_back(l);
        if (l["type"] == "clip") clips.push_back(l);
    }
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["value"], 0) << "the tutorial's level";
    // The waits before the get add up to 700 + 3700 + 300 = 4700 ms, so a game that jumped over
    // them, as a headless run may, would answer with the time but not take it.
    EXPECT_GE(values[0]["t"].get<double>(), 4700) << "the waits were real time on the window's clock";
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]["shown"], true);
    // The same 4.7 seconds measured from outside, with the start of the display and the game on
    // top, so this too is a lower bound.
    EXPECT_GE(took, 4.7);
    SDL_Surface* img = IMG_Load(shot.string().c_str());
    ASSERT_TRUE(img) << IMG_GetError();
    // The full width of the virtual screen given to xvfb-run, so the picture is the window's at
    // that size.
    EXPECT_EQ(img->w, 1280);
    SDL_FreeSurface(img);
}

TEST(Binary, TheWindowTellsOnScreenWhenProgressCannotBeSaved) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_FAIL() << "xvfb-run is not installed";
    const fs::path dir = scratch("window-not-saving");
    fs::create_directories(dir / "data" / "tobrenna-.store");  // a folder where the store belongs: nothing is written
    const fs::path shot = dir / "window.png";
    int status = -1;
    const std::string out =
        runCommand("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x800x24' " +
                       std::string(TOBRENNA_BINARY) + " --data-dir " + (dir / "data").string() +
                       " --screenshot-after 2500 " + shot.string() + " --quit-after 3500 2>&1",
                   &status);
    // Progress that cannot be saved is not fatal: the game plays on, quits normally and tells of
    // it in its output and on the screen.
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("progress is not being saved"), std::string::npos) << out;
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(img);
    // A pixel of the screenshot at a point of the 1280 x 800 stage, as red, green, blue.
    auto at = [img](double x, double y) {
        // Scales a stage point to the picture's real size: in one 640 wide, x = 600 lands on
        // column 300.
        const int px = int(x * img->w / 1280), py = int(y * img->h / 800);
        // pitch counts bytes, hence the division by 4 to step in pixels. In ARGB8888 red lies in
        // bits 16 to 23, green in 8 to 15 and blue in 0 to 7, which the shifts below take apart.
        const std::uint32_t c = static_cast<std::uint32_t*>(img->pixels)[py * (img->pitch / 4) + px];
        return std::array<int, 3>{int(c >> 16 & 0xff), int(c >> 8 & 0xff), int(c & 0xff)};
    };
    // Allows each channel to be off by up to 24, so a wanted 0xc2, which is 194, accepts 170 to
    // 218. One channel outside its range is enough to refuse the colour.
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(at(600, 772), {0xff, 0xfa, 0xee}));  // the notice's card, lower left
    EXPECT_TRUE(near(at(320, 713), {0xc2, 0x30, 0x5a}));  // and its red edge
    // Freed after the last use of at, which keeps the pointer and reads the pixels at each call.
    SDL_FreeSurface(img);
    EXPECT_TRUE(fs::is_directory(dir / "data" / "tobrenna-.store"));  // left as it was
}

}  // namespace
