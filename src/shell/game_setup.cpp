// The game screen's set-up: hides the panels and attaches every handler in a fixed
// order, which is the order the handlers of one control run in on a tap.
#include <map>
#include <string>
#include <vector>

#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

// One handler a tap on a control runs, under its own name (which detaching names).
struct TapStep {
    const char* name;
    bool tutorialOnly = false;  // attached only while the tutorial plays (level 0)
};

// One control of the game screen and its handlers, each list in the order they run.
struct ControlWiring {
    const char* path;  // below GAME
    bool button;       // shows the hand cursor
    std::vector<TapStep> taps;
    // The hover pair: by default a look (frame 2 while the pointer is over, frame 1 after);
    // with hoverHandlers, the named handlers of the game.
    const char* over = nullptr;
    const char* out = nullptr;
    bool hoverHandlers = false;
};

namespace {

// The order of a control's handlers is the game's behaviour: the click is heard before
// a link opens or after the sounds are stopped, the answer is taken before the next
// question is drawn, the deck is shuffled before the next layout is drawn.
const std::vector<ControlWiring> kControls = {
    {"variante", true, {}, "mouse_over_variante", "mouse_out_variante", true},
    {"variante.varianta_corecta", false, {{"variante"}, {"gamecorrectbutton"}, {"shufflearray"}, {"randomNumEvent"}}},
    {"variante.varianta_gresita1", false, {{"variante_gresiteunu"}, {"gamewrongbutton"}}},
    {"variante.varianta_gresita2", false, {{"variante_gresitedoi"}, {"gamewrongbutton"}}},
    {"variante.varianta_gresita3", false, {{"variante_gresitetrei"}, {"gamewrongbutton"}}},
    {"extra.hint_info", true, {{"arata_hintul"}, {"gameclickbutton"}}, "in_idea_hint", "out_idea_hint", true},
    // The fact box's light bulb is the hint too: the same handlers as the tool bar's Hint.
    {"hint_bulb", true, {{"arata_hintul"}, {"gameclickbutton"}}, "over_hint_bulb", "out_hint_bulb"},
    {"FIRST_FRAME",
     false,
     {{"go_to_first_frame"}, {"camera_shutter"}},
     "OVER_go_to_first_frame",
     "OUT_go_to_first_frame",
     true},
    {"tryagainend.try_again", false, {{"tryyes"}, {"gameclickbutton"}}},
    {"tryagain.try_yes", false, {{"tryyes"}, {"gameclickbutton"}}},
    {"tryagain.try_no", false, {{"tryno"}, {"gameclickbutton"}}},
    {"TUTORIAL.tut1.close_tutorial1", false, {{"click_close_tutorial1", true}, {"gameclickbutton"}}},
    {"TUTORIAL.tut2.close_tutorial2", false, {{"click_close_tutorial2", true}, {"gameclickbutton"}}},
    {"TUTORIAL.tut3.close_tutorial3", false, {{"click_close_tutorial3", true}, {"gameclickbutton"}}},
    {"TUTORIAL.tut5.close_tutorial5", false, {{"click_close_tutorial5", true}, {"gameclickbutton"}}},
    {"greatJob.next_photo", true, {{"gameclickbutton"}, {"nextF"}}, "nextF_over", "nextF_out", true},
    {"review.now", false, {{"gameclickbutton"}, {"ratenow"}}},
    {"review.later", false, {{"gameclickbutton"}, {"ratelater"}}},
    {"review.likepage", true, {{"likefbpage"}, {"gameclickbutton"}}, "over_gameclickbutton", "out_gameclickbutton"},
    {"adds.moxel", true, {{"gotocapital"}, {"gameclickbutton"}}},
    {"adds.moxel.flag", true, {{"gotoflag"}, {"gameclickbutton"}}},
    {"extra.help_info", true, {{"gameclickbutton"}, {"duteinhelp"}}, "over_duteinhelp", "out_duteinhelp"},
    {"info_help.back_help", true, {{"gameclickbutton"}, {"iesidinhelp"}}, "overiesidinhelp", "outiesidinhelp"},
    {"extra.tweeter_button", true, {{"gameclickbutton"}, {"tweeter"}}, "over_tweeter", "out_tweeter"},
    {"extra.facebook_button", true, {{"gameclickbutton"}, {"facebook"}}, "over_facebook", "out_facebook"},
    {"extra.google_button", true, {{"gameclickbutton"}, {"google"}}, "over_google", "out_google"},
    {"moregames", true, {{"gomoregames"}, {"gameclickbutton"}}},
    {"extra.highscorebtn", false, {{"gameclickbutton"}, {"gotoLeaderboards"}}, "pehighscore", "outhighscore"},
    {"extra.achievements", false, {{"gameclickbutton"}, {"gotoachievements"}}},
};

// Every control of the game screen, the leaves first.
const std::vector<ControlWiring>& controlWirings() {
    static const std::vector<ControlWiring> table = [] {
        std::vector<ControlWiring> controls;
        // The 28 leaves over the picture, each peeled by its own tap.
        static std::vector<std::string> stickers;
        for (int i = 1; i <= 28; ++i) stickers.push_back("stichere.sticker" + std::to_string(i));
        for (const std::string& sticker : stickers) controls.push_back({sticker.c_str(), true, {{"dispare"}}});
        controls.insert(controls.end(), kControls.begin(), kControls.end());
        return controls;
    }();
    return table;
}

}  // namespace

void RootScreen::gameSetup() {
    later(5000ms, [this] { activatedez(); });
    root_->gotoAndStop(4);
    screen_.beginVisit();
    scoring.shown = ShownValues{};  // the screen is built anew
    questionView.newScreen();
    wireGameScreen();
}

std::map<std::string, RootScreen::Handler> RootScreen::gameHandlers() {
    auto part = [](auto& owner, auto fn) -> Handler { return [&owner, fn](rt::Event& e) { (owner.*fn)(e); }; };
    return {
        {"dispare", part(hints, &HintAndStickers::dispare)},
        {"mouse_over_variante", part(answering, &Answering::mouse_over_variante)},
        {"mouse_out_variante", part(answering, &Answering::mouse_out_variante)},
        {"variante", part(answering, &Answering::variante)},
        {"variante_gresiteunu", part(answering, &Answering::variante_gresiteunu)},
        {"variante_gresitedoi", part(answering, &Answering::variante_gresitedoi)},
        {"variante_gresitetrei", part(answering, &Answering::variante_gresitetrei)},
        {"gamecorrectbutton", part(cues, &SoundCues::gamecorrectbutton)},
        {"gamewrongbutton", part(cues, &SoundCues::gamewrongbutton)},
        {"gameclickbutton", part(cues, &SoundCues::gameclickbutton)},
        {"camera_shutter", part(cues, &SoundCues::camera_shutter)},
        {"shufflearray", part(deck, &Deck::shufflearray)},
        {"randomNumEvent", part(deck, &Deck::randomNumEvent)},
        {"arata_hintul", part(hints, &HintAndStickers::arata_hintul)},
        {"in_idea_hint", part(hints, &HintAndStickers::in_idea_hint)},
        {"out_idea_hint", part(hints, &HintAndStickers::out_idea_hint)},
        {"go_to_first_frame", part(restart, &Restart::go_to_first_frame)},
        {"OVER_go_to_first_frame", part(restart, &Restart::OVER_go_to_first_frame)},
        {"OUT_go_to_first_frame", part(restart, &Restart::OUT_go_to_first_frame)},
        {"tryyes", part(restart, &Restart::tryyes)},
        {"tryno", part(restart, &Restart::tryno)},
        {"click_close_tutorial1", part(tutorial, &Tutorial::click_close_tutorial1)},
        {"click_close_tutorial2", part(tutorial, &Tutorial::click_close_tutorial2)},
        {"click_close_tutorial3", part(tutorial, &Tutorial::click_close_tutorial3)},
        {"click_close_tutorial5", part(tutorial, &Tutorial::click_close_tutorial5)},
        {"nextF", part(levelSetup, &LevelSetup::nextF)},
        {"nextF_over", part(levelSetup, &LevelSetup::nextF_over)},
        {"nextF_out", part(levelSetup, &LevelSetup::nextF_out)},
        {"ratenow", part(review, &ReviewPrompt::ratenow)},
        {"ratelater", part(review, &ReviewPrompt::ratelater)},
        {"likefbpage", part(sharing, &Sharing::likefbpage)},
        {"gotocapital", part(sharing, &Sharing::gotocapital)},
        {"gotoflag", part(sharing, &Sharing::gotoflag)},
        {"duteinhelp", part(sharing, &Sharing::duteinhelp)},
        {"iesidinhelp", part(sharing, &Sharing::iesidinhelp)},
        {"tweeter", part(sharing, &Sharing::tweeter)},
        {"facebook", part(sharing, &Sharing::facebook)},
        {"google", part(sharing, &Sharing::google)},
        {"gomoregames", part(sharing, &Sharing::gomoregames)},
        {"gotoLeaderboards", part(gameServices, &GameServices::gotoLeaderboards)},
        {"gotoachievements", part(gameServices, &GameServices::gotoachievements)},
    };
}

void RootScreen::wireControl(rt::Clip* c, const ControlWiring& w, const std::map<std::string, Handler>& handlers) {
    if (!c) return;
    if (w.button) c->buttonMode = true;
    const bool inTutorial = levelSetup.gamelevel == 0;
    for (const TapStep& step : w.taps)
        if (inTutorial || !step.tutorialOnly) c->on(rt::ev::Click, step.name, handlers.at(step.name));
    if (!w.over) return;
    if (w.hoverHandlers) {
        c->on(rt::ev::MouseOver, w.over, handlers.at(w.over));
        c->on(rt::ev::MouseOut, w.out, handlers.at(w.out));
    } else {
        hoverPair(c, w.over, w.out);
    }
}

void RootScreen::wireGameScreen() {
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
                             "TUTORIAL.tut4.hint11",
                             "greatJob.next_photo"})
        hide(path);
    if (levelSetup.gamelevel == 0)
        tutorial.armTutorial();
    else
        hide("TUTORIAL");

    scoring.makeRatingSounds();

    const std::map<std::string, Handler> handlers = gameHandlers();
    for (const ControlWiring& w : controlWirings()) wireControl(game(w.path), w, handlers);

    attachHandler(root_.get(), rt::ev::EnterFrame, "star", &scoring, &Scoring::star);
    attachHandler(root_.get(), rt::ev::EnterFrame, "star_highscore", &scoring, &Scoring::star_highscore);
    // Both checks act only on a meter that plays (or must be emptied): a window lets its
    // frames rest while neither can change anything.
    root_->setFrameQuiet("star",
                         [this] { return Scoring::starsBeyondReach(game("greatJob.stars"), scoring.starTarget()); });
    root_->setFrameQuiet("star_highscore", [this] {
        return Scoring::starsBeyondReach(game("stars_highscore"), scoring.starHighscoreTarget());
    });

    deck.displayRandomNum();

    for (const char* label : {"variante.varianta_gresita1.varianta1", "variante.varianta_gresita2.varianta2",
                              "variante.varianta_gresita3.varianta3", "variante.varianta_corecta.varianta4"})
        if (rt::Clip* l = game(label)) l->mouseEnabled = false;

    deck.setUpLayouts();

    if (levelSetup.gamelevel == 0) questionView.writeTutorialQuestion();

    credits.wireCredits();
    soundSettings.wireSoundButton(game("info_help.sound_btn"));
    reader.wireHoldToRead();
}

}  // namespace tob
