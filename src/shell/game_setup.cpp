// The game screen's set-up: hides the panels and attaches every handler in a fixed
// order, which is the order the handlers of one control run in on a tap.
#include "shell/root_screen.h"

namespace tob {

namespace {

using Method = void (RootScreen::*)(rt::Event&);

// The root's own ways to attach, by path below GAME.
struct Wirer {
    RootScreen& rs;
    void on(const std::string& path, const char* type, const char* name, Method fn) const {
        rs.attach(rs.game(path), type, name, fn);
    }
    void tap(const std::string& path, const char* name, Method fn) const { rs.onTap(rs.game(path), name, fn); }
    void hover(const std::string& path, const char* overName, const char* outName) const {
        rs.hoverPair(rs.game(path), overName, outName);
    }
    void button(const std::string& path) const {
        if (rt::Clip* c = rs.game(path)) c->buttonMode = true;
    }
};

// The share buttons, each wired the same way.
struct ShareButton {
    const char* path;
    const char* name;
    Method fn;
    const char* over;
    const char* out;
};
constexpr ShareButton kShareButtons[] = {
    {"extra.tweeter_button", "tweeter", &RootScreen::tweeter, "over_tweeter", "out_tweeter"},
    {"extra.facebook_button", "facebook", &RootScreen::facebook, "over_facebook", "out_facebook"},
    {"extra.google_button", "google", &RootScreen::google, "over_google", "out_google"},
};

}  // namespace

void RootScreen::gameSetup() {
    later(5000, [this] { activatedez(); });
    root_->gotoAndStop(4);
    visit_ = ++lastVisit_;
    wireGameScreen();
}

void RootScreen::wireGameScreen() {
    const Wirer w{*this};
    for (const char* path : {"greatJob",
                             "info_help",
                             "review",
                             "tryagain",
                             "tryagainend",
                             "hinturi",
                             "answers.correct",
                             "answers.wrong",
                             "TUTORIAL.tut2",
                             "TUTORIAL.tut3",
                             "TUTORIAL.tut4",
                             "TUTORIAL.tut5",
                             "TUTORIAL.tut1.hint1",
                             "TUTORIAL.tut2.hint2",
                             "TUTORIAL.tut2.hint3",
                             "TUTORIAL.tut2.hint4",
                             "TUTORIAL.tut2.hint5",
                             "TUTORIAL.tut3.hint6",
                             "TUTORIAL.tut3.hint7",
                             "TUTORIAL.tut4.hint8",
                             "TUTORIAL.tut4.hint9",
                             "TUTORIAL.tut4.hint10",
                             "TUTORIAL.tut4.hint11"})
        hide(path);
    if (gamelevel == 0)
        armTutorial();
    else
        hide("TUTORIAL");

    for (int i = 1; i <= 28; ++i) {
        const std::string sticker = "stichere.sticker" + std::to_string(i);
        w.button(sticker);
        w.tap(sticker, "dispare", &RootScreen::dispare);
    }

    w.button("variante");
    w.on("variante", rt::ev::MouseOver, "mouse_over_variante", &RootScreen::mouse_over_variante);
    w.on("variante", rt::ev::MouseOut, "mouse_out_variante", &RootScreen::mouse_out_variante);
    w.tap("variante.varianta_corecta", "variante", &RootScreen::variante);
    w.tap("variante.varianta_gresita1", "variante_gresiteunu", &RootScreen::variante_gresiteunu);
    w.tap("variante.varianta_gresita2", "variante_gresitedoi", &RootScreen::variante_gresitedoi);
    w.tap("variante.varianta_gresita3", "variante_gresitetrei", &RootScreen::variante_gresitetrei);

    hide("greatJob.next_photo");

    greatjobSound = Sound(&p.sound, "great");
    fiveSound = Sound(&p.sound, "fivestars");
    oneSound = Sound(&p.sound, "onestar");

    w.button("extra.hint_info");
    w.tap("extra.hint_info", "arata_hintul", &RootScreen::arata_hintul);
    w.on("extra.hint_info", rt::ev::MouseOver, "in_idea_hint", &RootScreen::in_idea_hint);
    w.on("extra.hint_info", rt::ev::MouseOut, "out_idea_hint", &RootScreen::out_idea_hint);
    // The fact box's light bulb is the hint too: the same handlers as the tool bar's Hint, in
    // the same order (its click is attached with the tool bar's below).
    w.button("hint_bulb");
    w.tap("hint_bulb", "arata_hintul", &RootScreen::arata_hintul);
    w.hover("hint_bulb", "over_hint_bulb", "out_hint_bulb");

    w.tap("FIRST_FRAME", "go_to_first_frame", &RootScreen::go_to_first_frame);
    w.on("FIRST_FRAME", rt::ev::MouseOver, "OVER_go_to_first_frame", &RootScreen::OVER_go_to_first_frame);
    w.on("FIRST_FRAME", rt::ev::MouseOut, "OUT_go_to_first_frame", &RootScreen::OUT_go_to_first_frame);

    w.tap("tryagainend.try_again", "tryyes", &RootScreen::tryyes);
    w.tap("tryagain.try_yes", "tryyes", &RootScreen::tryyes);
    w.tap("tryagain.try_no", "tryno", &RootScreen::tryno);

    for (const char* close : {"TUTORIAL.tut1.close_tutorial1", "TUTORIAL.tut2.close_tutorial2",
                              "TUTORIAL.tut3.close_tutorial3", "TUTORIAL.tut5.close_tutorial5"})
        w.tap(close, "gameclickbutton", &RootScreen::gameclickbutton);
    w.tap("FIRST_FRAME", "camera_shutter", &RootScreen::camera_shutter);
    for (const char* c : {"info_help.back_help", "extra.help_info", "extra.hint_info", "hint_bulb", "extra.tweeter_button",
                          "extra.facebook_button", "extra.google_button", "greatJob.next_photo",
                          "tryagainend.try_again", "tryagain.try_yes", "tryagain.try_no", "review.later", "review.now"})
        w.tap(c, "gameclickbutton", &RootScreen::gameclickbutton);

    for (const char* wrong : {"variante.varianta_gresita1", "variante.varianta_gresita2", "variante.varianta_gresita3"})
        w.tap(wrong, "gamewrongbutton", &RootScreen::gamewrongbutton);
    w.tap("variante.varianta_corecta", "gamecorrectbutton", &RootScreen::gamecorrectbutton);

    attach(root_.get(), rt::ev::EnterFrame, "star", &RootScreen::star);
    attach(root_.get(), rt::ev::EnterFrame, "star_highscore", &RootScreen::star_highscore);
    // Both checks act only on a meter that plays (or must be emptied): a window lets its
    // frames rest while neither can change anything.
    root_->setFrameQuiet("star", [this] { return starsBeyondReach(game("greatJob.stars"), starTarget()); });
    root_->setFrameQuiet("star_highscore",
                         [this] { return starsBeyondReach(game("stars_highscore"), starHighscoreTarget()); });

    w.tap("review.now", "ratenow", &RootScreen::ratenow);
    w.tap("review.later", "ratelater", &RootScreen::ratelater);

    w.tap("variante.varianta_corecta", "shufflearray", &RootScreen::shufflearray);

    setupNum();

    w.button("greatJob.next_photo");
    w.tap("greatJob.next_photo", "nextF", &RootScreen::nextF);
    w.on("greatJob.next_photo", rt::ev::MouseOver, "nextF_over", &RootScreen::nextF_over);
    w.on("greatJob.next_photo", rt::ev::MouseOut, "nextF_out", &RootScreen::nextF_out);

    for (const char* label : {"variante.varianta_gresita1.varianta1", "variante.varianta_gresita2.varianta2",
                              "variante.varianta_gresita3.varianta3", "variante.varianta_corecta.varianta4"})
        if (rt::Clip* l = game(label)) l->mouseEnabled = false;

    functions = {{"varianta1", &RootScreen::varianta1},
                 {"varianta2", &RootScreen::varianta2},
                 {"varianta3", &RootScreen::varianta3},
                 {"varianta4", &RootScreen::varianta4}};

    if (gamelevel == 0) writeTutorialQuestion();

    w.button("adds.moxel");
    w.tap("adds.moxel", "gotocapital", &RootScreen::gotocapital);
    w.tap("adds.moxel", "gameclickbutton", &RootScreen::gameclickbutton);
    w.button("adds.moxel.flag");
    w.tap("adds.moxel.flag", "gotoflag", &RootScreen::gotoflag);
    w.tap("adds.moxel.flag", "gameclickbutton", &RootScreen::gameclickbutton);

    w.button("extra.help_info");
    w.tap("extra.help_info", "duteinhelp", &RootScreen::duteinhelp);
    w.hover("extra.help_info", "over_duteinhelp", "out_duteinhelp");

    w.button("info_help.back_help");
    w.tap("info_help.back_help", "iesidinhelp", &RootScreen::iesidinhelp);
    w.hover("info_help.back_help", "overiesidinhelp", "outiesidinhelp");

    w.hover("extra.highscorebtn", "pehighscore", "outhighscore");

    for (const ShareButton& b : kShareButtons) {
        w.button(b.path);
        w.tap(b.path, b.name, b.fn);
        w.hover(b.path, b.over, b.out);
    }

    w.button("moregames");
    w.tap("moregames", "gomoregames", &RootScreen::gomoregames);
    w.tap("moregames", "gameclickbutton", &RootScreen::gameclickbutton);

    w.button("review.likepage");
    w.tap("review.likepage", "likefbpage", &RootScreen::likefbpage);
    w.tap("review.likepage", "gameclickbutton", &RootScreen::gameclickbutton);
    w.hover("review.likepage", "over_gameclickbutton", "out_gameclickbutton");

    w.tap("extra.highscorebtn", "gameclickbutton", &RootScreen::gameclickbutton);
    w.tap("extra.highscorebtn", "gotoLeaderboards", &RootScreen::gotoLeaderboards);
    w.tap("extra.achievements", "gameclickbutton", &RootScreen::gameclickbutton);
    w.tap("extra.achievements", "gotoachievements", &RootScreen::gotoachievements);

    wireCredits();
    wireSoundButton(game("info_help.sound_btn"));
    wireHoldToRead();
}

}  // namespace tob
