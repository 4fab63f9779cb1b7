// Controls that show what they do, read through the driver as a player meets them.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "driver_session.h"

using gamefix::freshDir;
using gamefix::Session;
using gamefix::storedFinishedGame;
using gamefix::storedGameAt;

namespace {

// A tried wrong name stays marked on its button until the level ends; the right one is
// marked when found; the next level starts unmarked.
TEST(AnswerMarks, TriedNamesAreMarkedOnTheirButtonsUntilTheNextLevel) {
    Session s(freshDir("a"));
    s.toLevel1();
    const char* tried[] = {"GAME.variante.varianta_gresita1.tried", "GAME.variante.varianta_gresita2.tried",
                           "GAME.variante.varianta_gresita3.tried"};
    for (const char* m : tried) EXPECT_FALSE(s.shown(m)) << m;
    s.play("tap GAME.variante.varianta_gresita1\ntap GAME.variante.varianta_gresita3\ntap GAME.variante.varianta_gresita1");
    EXPECT_TRUE(s.shown(tried[0]));
    EXPECT_FALSE(s.shown(tried[1]));
    EXPECT_TRUE(s.shown(tried[2]));
    EXPECT_FALSE(s.shown("GAME.variante.varianta_corecta.found"));
    // The marked buttons still answer as before: another tap resets the streak, costs nothing more.
    EXPECT_EQ(s.get("totalScore"), -100);
    // Hovering a marked button changes its frame, never the mark.
    s.play("over GAME.variante.varianta_gresita3\nout GAME.variante.varianta_gresita3");
    EXPECT_TRUE(s.shown(tried[2]));
    s.play("tap GAME.variante.varianta_corecta");
    EXPECT_TRUE(s.shown("GAME.variante.varianta_corecta.found"));
    s.play("advance 4200\ntap GAME.greatJob.next_photo");
    for (const char* m : tried) EXPECT_FALSE(s.shown(m)) << m;
    EXPECT_FALSE(s.shown("GAME.variante.varianta_corecta.found"));
    // A tap through a mark reaches its button.
    const auto b = s.play("bounds GAME.variante.varianta_gresita2").at(0);
    s.play("tap GAME.variante.varianta_gresita2\ntap-at " + std::to_string(int(b["x"].get<double>()) + 10) + " " +
           std::to_string(int(b["y"].get<double>() + b["height"].get<double>() / 2)));
    EXPECT_TRUE(s.shown(tried[1]));
    EXPECT_EQ(s.get("totalScore"), -50);
}

}  // namespace

namespace {

// The light bulb drawn in the fact box is the hint: a tap on it does what a tap on the
// tool bar's Hint does, in the same order, and prints the same lines.
TEST(FactBoxBulb, IsTheHintAndATapOnItDoesWhatTheToolbarsHintDoes) {
    std::vector<std::vector<nlohmann::json>> printed;
    for (const char* control : {"GAME.extra.hint_info", "GAME.hint_bulb"}) {
        Session s(freshDir(control));
        s.toLevel1();
        EXPECT_TRUE(s.shown(control));
        auto lines = s.play(std::string("tap ") + control + "\nadvance 500\ntap GAME.extra.hint_info");
        for (const char* path : {"GAME.text1", "GAME.hinturi", "GAME.extra.hint_info", "GAME.hint_bulb"})
            lines.push_back(s.clip(path));
        lines.push_back(s.play("get hint_apasat").at(0));
        lines.push_back(s.play("get totalScore").at(0));
        // Once the fact shows it covers the bulb, and the tool bar's Hint shows its used look.
        EXPECT_EQ(s.text("GAME.text1"), "-50");
        EXPECT_TRUE(s.shown("GAME.hinturi"));
        EXPECT_GE(s.clip("GAME.extra.hint_info")["frame"].get<int>(), 3);
        EXPECT_NE(s.play("tap GAME.hint_bulb", true).at(0)["message"].get<std::string>().find("is covered"),
                  std::string::npos);
        printed.push_back(lines);
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_FALSE(Session::ofType(printed[1], "sound").empty());
}

}  // namespace

namespace {

struct Box {
    double x, y, w, h;
    bool meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

Box boundsOf(Session& s, const std::string& path) {
    const auto b = s.play("bounds " + path).at(0);
    return {b["x"].get<double>(), b["y"].get<double>(), b["width"].get<double>(), b["height"].get<double>()};
}

// A share button shows itself used for the rest of its level, and ready again on the next
// question, where it pays again.
TEST(ShareButtons, LookUsedOnlyWhileTheirLevelsBonusIsSpent) {
    Session s(freshDir("a"));
    s.toLevel1();
    const char* buttons[] = {"GAME.extra.tweeter_button", "GAME.extra.facebook_button", "GAME.extra.google_button"};
    for (const char* b : buttons) {
        s.play(std::string("tap ") + b);
        EXPECT_EQ(s.clip(b)["frame"], 3) << b;
    }
    EXPECT_EQ(s.text("GAME.text1"), "150");
    s.play("tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo");
    for (const char* b : buttons) EXPECT_EQ(s.clip(b)["frame"], 1) << b;
    s.play("tap GAME.extra.facebook_button");
    EXPECT_EQ(s.text("GAME.text1"), "50");
    EXPECT_EQ(s.get("totalScore"), 50);
}

// Every callout of the tutorial, each while it shows, leaves the tool bar's buttons and
// their labels in sight.
TEST(TutorialCallouts, NoneCoversAButtonOfTheToolBarOrItsLabel) {
    Session s(freshDir("a"));
    s.play(Session::kToTheTutorial);
    const std::vector<std::string> toolbar = {"GAME.FIRST_FRAME",          "GAME.FIRST_FRAME.label",
                                              "GAME.extra.hint_info",      "GAME.extra.hint_info.label",
                                              "GAME.extra.help_info",      "GAME.extra.tweeter_button",
                                              "GAME.extra.facebook_button", "GAME.extra.google_button",
                                              "GAME.extra.highscorebtn",   "GAME.extra.achievements"};
    int seen = 0;
    auto check = [&] {
        for (int i = 1; i <= 11; ++i) {
            const std::string panel = i == 1 ? "tut1" : i <= 5 ? "tut2" : i <= 7 ? "tut3" : "tut4";
            const std::string callout = "GAME.TUTORIAL." + panel + ".hint" + std::to_string(i);
            if (!s.shown(callout)) continue;
            ++seen;
            for (const auto& control : toolbar)
                EXPECT_FALSE(boundsOf(s, callout).meets(boundsOf(s, control))) << callout << " covers " << control;
        }
    };
    for (const char* step : {"advance 2100", "tap GAME.TUTORIAL.tut1.close_tutorial1", "advance 4100",
                             "tap GAME.TUTORIAL.tut2.close_tutorial2", "tap GAME.TUTORIAL.tut3.close_tutorial3"}) {
        s.play(step);
        check();
    }
    EXPECT_GE(seen, 10);
}

}  // namespace

namespace {

int channel(std::uint32_t px, int shift) { return int((px >> shift) & 0xff); }
int colourDistance(std::uint32_t a, std::uint32_t b) {
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}
// A pixel of the button's face, clear of its label and its shine.
std::uint32_t faceOf(Session& s, const std::vector<std::uint32_t>& shot, const std::string& button) {
    const Box b = boundsOf(s, button);
    return Session::pixel(shot, b.x + 30, b.y + b.h * 0.62);
}

// The restart's Yes and the quit dialog's Yes, which end something, are not drawn in the
// colour of Play and Next, which go on.
TEST(SmallThings, TheDestructiveYesHasAColourOfItsOwn) {
    Session s(freshDir("a"));
    s.play("advance 700");
    const std::uint32_t play = faceOf(s, s.screenshot(), "Titlescreen.play_btn");
    s.play(std::string("tap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd\n") + Session::kThroughTheTutorial +
           "tap GAME.variante.varianta_corecta\nadvance 4200");
    const std::uint32_t next = faceOf(s, s.screenshot(), "GAME.greatJob.next_photo");
    s.play("tap GAME.greatJob.next_photo\ntap GAME.FIRST_FRAME");
    const std::uint32_t restartYes = faceOf(s, s.screenshot(), "GAME.tryagain.try_yes");
    s.play("tap GAME.tryagain.try_no\nkey back");
    const std::uint32_t quitYes = faceOf(s, s.screenshot(), "confirmQuit_mc.yesBtn_mc");
    EXPECT_LT(colourDistance(play, next), 30) << std::hex << play << " " << next;  // the going-on colour
    for (std::uint32_t yes : {restartYes, quitYes}) {
        EXPECT_GT(colourDistance(yes, play), 60) << std::hex << yes << " " << play;
        EXPECT_GT(colourDistance(yes, next), 60) << std::hex << yes << " " << next;
    }
    EXPECT_LT(colourDistance(restartYes, quitYes), 30);
}

// The quick-bonus coin pulses on each tick and its digit stays readable all the while: the
// coin is never drawn smaller than it stands, and its digit's dark strokes always show.
TEST(SmallThings, TheQuickBonusDigitStaysReadableThroughEveryTick) {
    Session s(freshDir("a"));
    s.toLevel1();
    const Box coin = boundsOf(s, "GAME.time_for_bonus");
    const double cx = coin.x + coin.w / 2, cy = coin.y + coin.h / 2;
    auto darkStrokes = [&](const std::vector<std::uint32_t>& shot) {
        int dark = 0;
        for (int y = int(cy) - 22; y < int(cy) + 22; ++y)
            for (int x = int(cx) - 16; x < int(cx) + 16; ++x)
                if (channel(Session::pixel(shot, x, y), 16) < 90) ++dark;
        return dark;
    };
    const int atRest = darkStrokes(s.screenshot());
    ASSERT_GT(atRest, 40);
    rt::ClipPtr meter = s.world->at("GAME.time_for_bonus");
    for (int frame = 1; frame <= 150; ++frame) {  // the ticks at 1 s and 2 s, and between
        s.play("advance " + std::to_string(1000.0 / 60));
        ASSERT_GE(meter->scaleX(), 1) << "frame " << frame;
        ASSERT_EQ(meter->scaleX(), meter->scaleY());
        if (frame % 10 == 1 || (frame > 60 && frame < 66)) {
            EXPECT_GT(darkStrokes(s.screenshot()), atRest / 2) << frame;
        }
    }
    EXPECT_EQ(s.text("GAME.time_for_bonus.timeforbonus"), "3");
}

// One word for what covers the picture: the scoreboard says "Leaves", as the help panel,
// the tutorial and the title do, and no text a player reads says "sticker".
void collectTexts(const rt::ClipPtr& c, std::vector<std::string>& out) {
    if (c->text()) out.push_back(c->name + ": " + *c->text());
    for (const auto& ch : c->children()) collectTexts(ch, out);
}

TEST(SmallThings, EveryTextCallsTheCoverLeaves) {
    Session s(freshDir("a"));
    s.play(std::string("advance 700"));
    std::vector<std::string> texts;
    collectTexts(s.world->at("Titlescreen"), texts);
    s.play(std::string("tap Titlescreen.play_btn\nadvance 3700"));
    collectTexts(s.world->at("PRELOADER"), texts);
    s.play(std::string("tap PRELOADER.closeAd"));
    collectTexts(s.world->at("GAME"), texts);
    int leaves = 0;
    for (const auto& t : texts) {
        std::string lower = t;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.find("sticker"), std::string::npos) << t;
        if (lower.find("lea") != std::string::npos) ++leaves;
    }
    EXPECT_GE(leaves, 5);
    EXPECT_EQ(s.text("GAME.label_text2"), "Leaves");
}

}  // namespace

namespace {

// The loading screen: the bar once full says so, the middle shows the game's name where an
// ad may go (never an empty frame waiting for one), and the way in reads as the way in.
TEST(Preloader, TheFullBarSaysSoAndTheWayInReadsAsTheWayIn) {
    Session s(freshDir("a"));
    s.play("advance 700\ntap Titlescreen.play_btn\nadvance 1500");
    EXPECT_TRUE(s.shown("PRELOADER.loading"));
    EXPECT_FALSE(s.shown("PRELOADER.loaded"));
    EXPECT_FALSE(s.shown("PRELOADER.closeAd"));
    std::vector<std::string> texts;
    collectTexts(s.world->at("PRELOADER"), texts);
    for (const auto& t : texts) {
        std::string lower = t;
        for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower.find("advert"), std::string::npos) << t;
    }
    EXPECT_TRUE(s.shown("PRELOADER.gameName"));
    s.play("advance 2300");
    ASSERT_TRUE(s.shown("PRELOADER.closeAd"));
    EXPECT_FALSE(s.shown("PRELOADER.loading"));
    EXPECT_TRUE(s.shown("PRELOADER.loaded"));
    EXPECT_EQ(s.text("PRELOADER.loaded"), "The animals are ready!");
    EXPECT_EQ(s.text("PRELOADER.closeAd.label"), "Let's play");
    // The same control with the same handlers: into the game, then the click.
    const auto lines = s.play("tap PRELOADER.closeAd");
    ASSERT_FALSE(Session::ofType(lines, "games").empty());
    EXPECT_EQ(Session::ofType(lines, "games")[0]["op"], "sign-in");
    EXPECT_EQ(Session::ofType(lines, "sound").back()["name"], "gamebuttons");
    EXPECT_EQ(s.get("backNumber"), 1);
}

// Where the house ads show, the preloader's ad covers the game's name in the middle whole:
// nothing of it peeks out around the ad.
TEST(Preloader, AnAdThereCoversTheGamesNameWhole) {
    Session s(freshDir("a"), true);
    s.play("advance 700\ntap Titlescreen.play_btn\nadvance 100");
    ASSERT_TRUE(s.shown("houseBanner"));
    const Box ad = boundsOf(s, "houseBanner");
    for (const char* t : {"PRELOADER.gameName", "PRELOADER.tagline"}) {
        const Box b = boundsOf(s, t);
        EXPECT_TRUE(b.x >= ad.x && b.y >= ad.y && b.x + b.w <= ad.x + ad.w && b.y + b.h <= ad.y + ad.h) << t;
    }
}

// A game played to its end keeps both ways out: the end card's own button, and Restart
// (then Yes) over the end card.
TEST(EndOfGame, RestartStaysReachableOverTheEndCard) {
    for (bool resumed : {false, true}) {
        Session s(resumed ? storedFinishedGame("resumed") : storedGameAt("played", 200, 40000));
        s.play(Session::kToTheTutorial);
        if (!resumed) s.play("tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo");
        ASSERT_TRUE(s.shown("GAME.tryagainend")) << resumed;
        // Its label reads on the dimmed screen: light strokes where the label lies.
        const auto shot = s.screenshot();
        const Box label = boundsOf(s, "GAME.FIRST_FRAME.label");
        int light = 0;
        for (double y = label.y; y < label.y + label.h; ++y)
            for (double x = label.x; x < label.x + label.w; ++x) {
                const std::uint32_t px = Session::pixel(shot, x, y);
                if (((px >> 16) & 0xff) > 200 && ((px >> 8) & 0xff) > 200 && (px & 0xff) > 200) ++light;
            }
        EXPECT_GT(light, 40) << resumed;
        auto lines = s.play("tap GAME.FIRST_FRAME");
        ASSERT_FALSE(Session::ofType(lines, "sound").empty());
        EXPECT_EQ(Session::ofType(lines, "sound").back()["name"], "shutter");
        EXPECT_TRUE(s.shown("GAME.tryagain"));
        s.play("tap GAME.tryagain.try_no");  // the question over the end card, and back
        EXPECT_FALSE(s.shown("GAME.tryagain"));
        EXPECT_TRUE(s.shown("GAME.tryagainend"));
        s.play("tap GAME.FIRST_FRAME\ntap GAME.tryagain.try_yes");
        EXPECT_EQ(s.get("gamelevel"), 1);
        EXPECT_TRUE(s.shown("Titlescreen.play_btn"));
    }
}

// Behind the end card of a finished game resumed: the board with no question on it (no
// picture, leaves, names or hint) and the total the game ended with; the last level's own
// numbers, not kept, are blank rather than 0. The game after it starts whole again.
TEST(EndOfGame, AResumedEndCardShowsAnEmptyBoardWithTheTrueTotal) {
    Session s(storedFinishedGame("a", 51230));
    s.play(Session::kToTheTutorial);
    ASSERT_TRUE(s.shown("GAME.tryagainend"));
    EXPECT_TRUE(s.shown("GAME.poze"));
    const rt::ClipPtr picture = s.world->w().object("GAME.poze");
    ASSERT_TRUE(picture);
    EXPECT_EQ(s.clip("GAME.poze")["frame"], picture->def()->frameOf("noPicture"));
    for (const char* question : {"GAME.variante", "GAME.stichere", "GAME.TUTORIAL", "GAME.hint_bulb",
                                 "GAME.factWaiting", "GAME.greatJob"})
        EXPECT_FALSE(s.shown(question)) << question;
    EXPECT_EQ(s.text("GAME.game_level"), "200");
    EXPECT_EQ(s.text("GAME.realscore"), "51230");
    for (const char* unknown : {"GAME.scor_level", "GAME.ghiciteconsecutive", "GAME.text1", "GAME.text2"})
        EXPECT_EQ(s.text(unknown), "") << unknown;
    EXPECT_EQ(s.play("store").at(0)["values"]["storedfinal_score"], 51230);
    // The screenshot: no picture drawn in the frame, only its backdrop's sky and meadow.
    const auto shot = s.screenshot();
    const Box frame = boundsOf(s, "GAME.poze");
    std::set<std::uint32_t> colours;
    for (double y = frame.y + 60; y < frame.y + frame.h - 60; y += 7) colours.insert(Session::pixel(shot, frame.x + 40, y));
    EXPECT_LE(colours.size(), 6u);

    s.play("tap GAME.tryagainend.try_again\n" + std::string(Session::kToTheTutorial));
    EXPECT_EQ(s.get("gamelevel"), 1);
    for (const char* question : {"GAME.variante", "GAME.stichere", "GAME.poze", "GAME.hint_bulb"})
        EXPECT_TRUE(s.shown(question)) << question;
    EXPECT_EQ(s.clip("GAME.poze")["frame"], s.get("randomGen").get<int>() + 1);
    EXPECT_EQ(s.text("GAME.game_level"), "1");
    EXPECT_EQ(s.text("GAME.scor_level"), "0");
}

// A finished game kept in the store: the title says so, and what Play will do.
TEST(SmallThings, TheTitleSaysAGameIsFinishedAndWhatPlayWillDo) {
    Session s(storedFinishedGame("a"));
    s.play("advance 700");
    const std::string line = s.text("Titlescreen.progress");
    EXPECT_NE(line.find("finished"), std::string::npos) << line;
    EXPECT_NE(line.find("51230"), std::string::npos) << line;
    EXPECT_NE(line.find("Play shows your trophy"), std::string::npos) << line;
    // And so it does: the trophy card, whose own button starts the new game.
    s.play("tap Titlescreen.play_btn\nadvance 3700\ntap PRELOADER.closeAd");
    EXPECT_TRUE(s.shown("GAME.tryagainend"));
    EXPECT_EQ(s.text("GAME.tryagainend.title"), "You named all 200 animals!");
    EXPECT_EQ(s.text("GAME.tryagainend.try_again.label"), "Play again");
    s.play("tap GAME.tryagainend.try_again");
    EXPECT_EQ(s.get("gamelevel"), 1);
    EXPECT_EQ(s.get("REALscore"), 0);
}

}  // namespace

namespace {

// The title's music player shows what is heard: with the music switched off in the sound
// settings, no pause sign and no moving bars, and it says the music is off; switched on
// again, it plays and moves as before.
TEST(MusicPlayer, ShowsWhatIsHeard) {
    const std::string dir = freshDir("a");
    auto barsMoving = [](Session& s) {
        int moving = 0;
        for (int i = 1; i <= 26; ++i)
            if (s.clip("Titlescreen.musicPlayer._equalizer._eq" + std::to_string(i))["frame"].get<int>() > 1) ++moving;
        return moving;
    };
    {
        Session s(dir);
        s.play("advance 1500");
        EXPECT_EQ(s.clip("Titlescreen.musicPlayer.play_btn")["frame"], 2);
        EXPECT_GT(barsMoving(s), 0);
        EXPECT_TRUE(s.shown("Titlescreen.musicPlayer.trackName"));
        s.play("tap Titlescreen.sound_btn\ntap soundSettings_mc.music\ntap soundSettings_mc.done\nadvance 500");
        EXPECT_EQ(s.clip("Titlescreen.musicPlayer.play_btn")["frame"], 1);
        EXPECT_EQ(barsMoving(s), 0);
        EXPECT_TRUE(s.shown("Titlescreen.musicPlayer.musicOff"));
        EXPECT_FALSE(s.shown("Titlescreen.musicPlayer.trackName"));
        // Nothing to pause that is heard: the player takes no tap.
        const auto refused = s.play("tap Titlescreen.musicPlayer.play_btn", true);
        ASSERT_FALSE(Session::ofType(refused, "error").empty());
    }
    {
        Session s(dir);  // the next run keeps the switch, and the player shows it from the start
        s.play("advance 1500");
        EXPECT_EQ(s.clip("Titlescreen.musicPlayer.play_btn")["frame"], 1);
        EXPECT_EQ(barsMoving(s), 0);
        s.play("tap Titlescreen.sound_btn\ntap soundSettings_mc.music\ntap soundSettings_mc.done\nadvance 500");
        EXPECT_EQ(s.clip("Titlescreen.musicPlayer.play_btn")["frame"], 2);
        EXPECT_GT(barsMoving(s), 0);
        s.play("tap Titlescreen.musicPlayer.play_btn\nadvance 100");  // its own pause, as ever
        EXPECT_EQ(s.clip("Titlescreen.musicPlayer.play_btn")["frame"], 1);
    }
}

}  // namespace

namespace {

// The best scores list the best of each game played, as a provider's boards list the best
// of each player: not the running totals of one game.
TEST(BestScores, ListTheBestOfEachGamePlayed) {
    Session s(freshDir("a"), true);
    s.toLevel1();
    for (int i = 0; i < 3; ++i) s.play("tap GAME.variante.varianta_corecta\nadvance 4200\ntap GAME.greatJob.next_photo");
    const int firstGame = s.get("REALscore").get<int>();
    s.play(std::string("tap GAME.FIRST_FRAME\ntap GAME.tryagain.try_yes\n") + Session::kToTheTutorial +
           "tap GAME.variante.varianta_corecta\nadvance 4200");
    const int secondGame = s.get("REALscore").get<int>();
    s.play("tap GAME.greatJob.next_photo\ntap GAME.extra.highscorebtn\nadvance 1600");
    ASSERT_TRUE(s.shown("gamesView"));
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l.substr(0, l.rfind("   ")));
        return out;
    };
    EXPECT_EQ(linesOf(s.text("gamesView.totals")),
              (std::vector<std::string>{"1.  " + std::to_string(firstGame), "2.  " + std::to_string(secondGame)}));
    // The first game's streak ran to 4 with the tutorial's answer, the second's to 1.
    EXPECT_EQ(linesOf(s.text("gamesView.streaks")), (std::vector<std::string>{"1.  4", "2.  1"}));
    // Each with the day its game made it.
    for (const char* board : {"gamesView.totals", "gamesView.streaks"}) {
        std::istringstream in(s.text(board));
        for (std::string l; std::getline(in, l);)
            EXPECT_TRUE(std::regex_search(l, std::regex("   \\d{4}-\\d{2}-\\d{2}$"))) << board << ": " << l;
    }
}

// The best scores say at once that they are coming, with their button pressed; Back
// meanwhile takes that away and no view opens later, over a dialog or not.
TEST(Views, SayAtOnceThatTheyAreComingAndBackMeanwhileCallsThemOff) {
    Session s(freshDir("a"), true);
    s.toLevel1();
    s.play("tap GAME.extra.highscorebtn");
    EXPECT_TRUE(s.shown("GAME.opening"));
    EXPECT_NE(s.text("GAME.opening.label").find("best scores"), std::string::npos);
    EXPECT_EQ(s.clip("GAME.extra.highscorebtn")["frame"], 2);
    EXPECT_FALSE(s.clip("gamesView")["exists"].get<bool>());
    auto lines = s.play("advance 1600");
    EXPECT_EQ(Session::ofType(lines, "games").back()["op"], "show-leaderboards");
    EXPECT_TRUE(s.shown("gamesView"));
    EXPECT_FALSE(s.shown("GAME.opening"));
    EXPECT_EQ(s.clip("GAME.extra.highscorebtn")["frame"], 1);
    s.play("key back");  // the view closes

    s.play("tap GAME.extra.highscorebtn\nadvance 500\nkey back");
    EXPECT_FALSE(s.shown("GAME.opening"));
    EXPECT_FALSE(s.shown("confirmQuit_mc"));
    lines = s.play("advance 1500");
    EXPECT_TRUE(Session::ofType(lines, "games").empty());
    EXPECT_FALSE(s.clip("gamesView")["exists"].get<bool>());
    s.play("key back");  // Back is the game's again: the quit dialog, with nothing over it
    EXPECT_TRUE(s.shown("confirmQuit_mc"));
    EXPECT_FALSE(s.clip("gamesView")["exists"].get<bool>());
    s.play("tap confirmQuit_mc.noBtn_mc");

    // The album is asked for at once and opens at once, its names first (its pictures follow).
    lines = s.play("tap GAME.extra.achievements");
    EXPECT_EQ(Session::ofType(lines, "games").back()["op"], "show-achievements");
    EXPECT_TRUE(s.shown("gamesView.pageText"));
    EXPECT_FALSE(s.shown("GAME.opening"));
}

}  // namespace

namespace {

// How the game draws a round button (the tool bar's, the fact box's light bulb, the music
// player's): an opaque disc in a strong colour, a finger's size or more, raised on a shadow
// of itself or carrying a drawn sign at its middle. A head (the mascot's) is no plate:
// something opaque of its drawing crosses the rim (the ears).
bool strongColour(const rt::Color& c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return c.a >= 200 && hi >= 100 && hi - lo >= 0.4 * hi;
}

bool inside(const rt::Rect& a, const rt::Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

rt::Rect boxOf(const rt::Graphic& g, int frame) {
    const rt::GraphicShape sh = g.shapeAt(frame);
    return sh.points.empty() ? sh.box : rt::boxAround(sh.points.data(), sh.points.size());
}

bool isRoundButtonLook(const std::vector<const rt::Graphic*>& drawn, size_t at, int frame) {
    const rt::Graphic& disc = *drawn[at];
    const rt::Rect d = disc.shapeAt(frame).box;
    if (disc.kind != rt::GraphicKind::Ellipse || !disc.fill || !strongColour(*disc.fill)) return false;
    if (d.w < 40 || std::abs(d.w - d.h) > 1) return false;
    bool raised = false, signed_ = false;
    for (size_t j = 0; j < drawn.size(); ++j) {
        if (j == at) continue;
        const rt::Graphic& g = *drawn[j];
        const rt::Rect b = boxOf(g, frame);
        const bool meets = b.x < d.x + d.w && d.x < b.x + b.w && b.y < d.y + d.h && d.y < b.y + b.h;
        const bool seeThrough = g.fill ? g.fill->a < 200 : !g.stroke || g.stroke->a < 200;
        if (g.kind == rt::GraphicKind::Ellipse && seeThrough && std::abs(b.w - d.w) < 1 && b.y > d.y &&
            b.y - d.y <= 8)
            raised = true;
        if (!meets || seeThrough || g.kind == rt::GraphicKind::Image || inside(d, b)) continue;
        if (!inside(b, d)) return false;  // crosses the rim: a head, not a plate
        const double mx = d.x + d.w / 2, my = d.y + d.h / 2;
        if (j > at && b.w <= 0.7 * d.w && b.x <= mx && mx <= b.x + b.w && b.y <= my && my <= b.y + b.h)
            signed_ = true;
    }
    return raised || signed_;
}

struct Plate {
    rt::Clip* clip;
    rt::Rect onStage;
};

void roundButtonLooks(const Session& s, rt::Clip& c, std::vector<Plate>& found) {
    if (!s.world->w().shown(c)) return;
    if (const rt::ClipDef* def = c.def()) {
        std::vector<const rt::Graphic*> drawn;
        for (const rt::Graphic& g : def->graphics)
            if (g.showsOn(c.currentFrame())) drawn.push_back(&g);
        for (size_t i = 0; i < drawn.size(); ++i)
            if (isRoundButtonLook(drawn, i, c.currentFrame()))
                found.push_back({&c, rt::mappedBox(drawn[i]->shapeAt(c.currentFrame()).box, c.globalMatrix())});
    }
    for (const rt::ClipPtr& child : c.children()) roundButtonLooks(s, *child, found);
}

// On every screen, whatever is drawn as a round button and lies uncovered is one: a finger
// at its middle lands on it and reaches a handler. A drawing that only illustrates (the
// result panel's light bulb beside its fact, the help panel's star and leaf, the quick
// bonus coin) has no such look.
TEST(ButtonLooks, EveryRoundButtonDrawnUncoveredTakesTaps) {
    struct Screen {
        const char* name;
        bool finishedGame, localServices;
        std::string script;
    };
    const std::string question = std::string(Session::kToTheTutorial) + Session::kThroughTheTutorial;
    const Screen screens[] = {
        {"title", false, false, "advance 700"},
        {"sound settings", false, false, "advance 700\ntap Titlescreen.sound_btn\nadvance 500"},
        {"loading", false, false, "advance 700\ntap Titlescreen.play_btn\nadvance 3700"},
        {"tutorial", false, false, Session::kToTheTutorial},
        {"tutorial's result panel", false, false,
         std::string(Session::kToTheTutorial) +
             "tap GAME.TUTORIAL.tut1.close_tutorial1\ntap GAME.TUTORIAL.tut2.close_tutorial2\n"
             "tap GAME.TUTORIAL.tut3.close_tutorial3\ntap GAME.variante.varianta_corecta\nadvance 1100\n"
             "tap GAME.TUTORIAL.tut5.close_tutorial5\nadvance 3600"},
        {"question", false, false, question},
        {"fact shown", false, false, question + "tap GAME.extra.hint_info\nadvance 500"},
        {"result panel", false, false, question + "tap GAME.variante.varianta_corecta\nadvance 4200"},
        {"help", false, false, question + "tap GAME.extra.help_info\nadvance 500"},
        {"credits", false, false, question + "tap GAME.extra.help_info\ntap GAME.info_help.credits_btn\nadvance 500"},
        {"restart question", false, false, question + "tap GAME.FIRST_FRAME\nadvance 500"},
        {"quit question", false, false, question + "key back\nadvance 500"},
        {"best scores", false, true, question + "tap GAME.extra.highscorebtn\nadvance 3000"},
        {"album", false, true, question + "tap GAME.extra.achievements\nadvance 3000"},
        {"end card", true, false, Session::kToTheTutorial},
    };
    int controls = 0;
    for (const Screen& screen : screens) {
        Session s(screen.finishedGame ? storedFinishedGame(screen.name) : freshDir(screen.name), screen.localServices);
        s.play(screen.script);
        std::vector<Plate> plates;
        roundButtonLooks(s, s.world->w().stage.root(), plates);
        for (const Plate& p : plates) {
            const rt::Point middle{p.onStage.x + p.onStage.w / 2, p.onStage.y + p.onStage.h / 2};
            const rt::ClipPtr hit = s.world->w().stage.hitTest(middle);
            // Under a panel or a dialog it shows dimmed and a finger lands on what covers it.
            if (!hit || !(p.clip->contains(hit.get()) || hit->contains(p.clip))) continue;
            bool handled = false;
            for (rt::Clip* c = hit.get(); c && !handled; c = c->parent()) handled = c->hasListeners(rt::ev::Click);
            EXPECT_TRUE(handled) << screen.name << ": " << p.clip->path() << " (" << p.clip->def()->name
                                 << ") is drawn as a round button at " << middle.x << "," << middle.y
                                 << " and a tap there reaches no handler";
            controls += handled;
        }
    }
    // The tool bar's buttons, the fact box's bulb, the music player's: the look is found.
    EXPECT_GE(controls, 9);
}

}  // namespace
