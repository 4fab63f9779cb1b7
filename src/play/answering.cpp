// The answer buttons: the correct answer closes the level, a wrong one costs points.
#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

void RootScreen::variante(rt::Event&) {
    laterInThisVisit(1000ms, [this] { delay_Gamelevel(); });
    countdown.stop();
    const Int32 timpul = countdown.timpul;
    setText("greatJob.bonus.timpul_bonus_points", numberText(timpul));
    if (timpul >= 1 && timpul <= 5) {
        scoring.levelscore += double(timpul) * 10;
        setText("greatJob.bonus.bonus2", numberText(double(timpul) * 10));
    }
    hide("greatJob.panou_hinturi");
    if (rt::Clip* face = game("greatJob.fata")) {
        face->setX(1224.55);
        face->setY(75.45);
        p.stage.tweens().to(face->shared_from_this(), 2.5s, {{rt::Prop::X, 741.1}, {rt::Prop::Y, 75.45}});
    }
    laterInThisVisit(3000ms, [this] { show("greatJob.panou_hinturi"); });
    if (scoring.ghiciteConsecutiv >= 3) {
        scoring.levelscore += scoring.ghiciteConsecutiv * 5;
        // The amount the level gains, so the result panel's list adds up to its level score.
        setText("greatJob.bonus.bonus1", numberText(scoring.ghiciteConsecutiv * 5));
    }
    showNumber("greatJob.gamelevel_GreatJob", gamelevel, scoring.shown.answeredLevel);
    unlockAchievementOf(questionView.correctName());
    if (rt::Clip* c = game("variante.varianta_corecta")) c->off(rt::ev::Click, "variante");
    scoring.ghiciteConsecutiv += 1;
    setText("ghiciteconsecutive", numberText(scoring.ghiciteConsecutiv));
    services.games.submitScore(p.settings.LEADERBOARD_STREAK_ID, static_cast<long long>(scoring.ghiciteConsecutiv));
    show("variante.varianta_corecta.found");
    if (gamelevel == 0) {
        hide("TUTORIAL.tut4");
        show("TUTORIAL.tut5");
    } else {
        show("answers.correct");
        if (rt::Clip* mark = game("answers.correct")) mark->gotoAndPlay(1);
        laterInThisVisit(650ms, [this] { delaycorrect(); });
    }
}

void RootScreen::delay_Gamelevel() {
    armExitOnDeactivation();
    gamelevel += 1;
    setText("game_level", numberText(gamelevel));
    storeNumber("storedLevel", gamelevel);
}

void RootScreen::wrongAnswer(double& flag, rt::Clip* button) {
    scoring.ghiciteConsecutiv = 0;
    setText("ghiciteconsecutive", numberText(scoring.ghiciteConsecutiv));
    if (flag == 1) {
        scoring.totalScore -= double(scoring.score_variante_gresite);
        setText("text1", numberText(scoring.totalScore));
        flag = 2;
    }
    show("answers.wrong");
    if (rt::Clip* mark = game("answers.wrong")) mark->gotoAndPlay(1);
    // The name tried stays marked on its button, so the names left to try can be told apart.
    if (rt::Clip* tried = button ? button->child("tried") : nullptr) tried->setVisible(true);
}

void RootScreen::variante_gresiteunu(rt::Event& e) { wrongAnswer(scoring.varianta_gresita_apasata1, e.currentTarget); }
void RootScreen::variante_gresitedoi(rt::Event& e) { wrongAnswer(scoring.varianta_gresita_apasata2, e.currentTarget); }
void RootScreen::variante_gresitetrei(rt::Event& e) { wrongAnswer(scoring.varianta_gresita_apasata3, e.currentTarget); }

void RootScreen::clearAnswerMarks() {
    for (const char* mark : {"variante.varianta_gresita1.tried", "variante.varianta_gresita2.tried",
                             "variante.varianta_gresita3.tried", "variante.varianta_corecta.found"})
        hide(mark);
}

namespace {
// The answer button under the pointer: the child of the answer group that holds the target.
rt::Clip* answerButton(rt::Event& e) {
    rt::Clip* group = e.currentTarget;
    for (rt::Clip* c = e.target.get(); c; c = c->parent())
        if (c->parent() == group) return c;
    return nullptr;
}
}  // namespace

void RootScreen::mouse_over_variante(rt::Event& e) {
    if (rt::Clip* b = answerButton(e)) b->gotoAndStop(2);
}
void RootScreen::mouse_out_variante(rt::Event& e) {
    if (rt::Clip* b = answerButton(e)) b->gotoAndStop(1);
}

}  // namespace tob
