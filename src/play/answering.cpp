// The answer buttons: the correct answer closes the level, a wrong one costs points.
#include "play/answering.h"

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

void Answering::variante(rt::Event&) {
    // The level moves on only after a second, so the rest of this handler and the tally started at
    // 650 ms still work with the level that was answered.
    screen_.laterInThisVisit(1000ms, [this] { delay_Gamelevel(); });
    countdown_.stop();
    const Int32 timpul = countdown_.timpul;
    screen_.setText("greatJob.bonus.timpul_bonus_points", numberText(timpul));
    // Each second left is worth 10 points: answered at 3, the level gains 30. At 0 there is no
    // bonus and the bonus2 text is not touched.
    if (timpul >= 1 && timpul <= 5) {
        scoring_.levelscore += double(timpul) * 10;
        screen_.setText("greatJob.bonus.bonus2", numberText(double(timpul) * 10));
    }
    screen_.hide("greatJob.panou_hinturi");
    if (rt::Clip* face = screen_.game("greatJob.fata")) {
        face->setX(1224.55);
        face->setY(75.45);
        stage_.tweens().to(face->shared_from_this(), 2.5s, {{rt::Prop::X, 741.1}, {rt::Prop::Y, 75.45}});
    }
    // The panel stays away until the face has finished its 2.5 second slide.
    screen_.laterInThisVisit(3000ms, [this] { screen_.show("greatJob.panou_hinturi"); });
    // Tested before this answer is counted, so the bonus begins with the fourth correct answer in
    // a row: three before it give 15 points, four give 20.
    if (scoring_.ghiciteConsecutiv >= 3) {
        scoring_.levelscore += scoring_.ghiciteConsecutiv * 5;
        // The amount the level gains, so the result panel's list adds up to its level score.
        screen_.setText("greatJob.bonus.bonus1", numberText(scoring_.ghiciteConsecutiv * 5));
    }
    screen_.showNumber("greatJob.gamelevel_GreatJob", level_, scoring_.shown.answeredLevel);
    around_.unlockAchievement();
    // With the handler gone, a second tap on the correct answer can't add the bonuses and the
    // streak again.
    if (rt::Clip* c = screen_.game("variante.varianta_corecta")) c->off(rt::ev::Click, "variante");
    scoring_.ghiciteConsecutiv += 1;
    screen_.setText("ghiciteconsecutive", numberText(scoring_.ghiciteConsecutiv));
    games_.submitScore(settings_.LEADERBOARD_STREAK_ID, static_cast<long long>(scoring_.ghiciteConsecutiv));
    screen_.show("variante.varianta_corecta.found");
    // The tutorial goes on to its last panel and shows no correct mark; the tally is not started
    // from here.
    if (level_ == 0) {
        screen_.hide("TUTORIAL.tut4");
        screen_.show("TUTORIAL.tut5");
    } else {
        screen_.show("answers.correct");
        if (rt::Clip* mark = screen_.game("answers.correct")) mark->gotoAndPlay(1);
        screen_.laterInThisVisit(650ms, [this] { tally_.delaycorrect(); });
    }
}

void Answering::delay_Gamelevel() {
    exit_.arm();
    level_ += 1;
    screen_.setText("game_level", numberText(level_));
    progress_.storeNumber("storedLevel", level_);
}

// The three wrong buttons share this, each with its own flag in the scoring. A wrong tap ends the
// streak even when that button has been charged before.
void Answering::wrongAnswer(double& flag, rt::Clip* button) {
    scoring_.ghiciteConsecutiv = 0;
    screen_.setText("ghiciteconsecutive", numberText(scoring_.ghiciteConsecutiv));
    // Only a flag of 1 costs points, and it turns to 2 at once, so tapping the same wrong name
    // again just replays the wrong mark.
    if (flag == 1) {
        scoring_.totalScore -= double(scoring_.score_variante_gresite);
        screen_.setText("text1", numberText(scoring_.totalScore));
        flag = 2;
    }
    screen_.show("answers.wrong");
    if (rt::Clip* mark = screen_.game("answers.wrong")) mark->gotoAndPlay(1);
    // The name tried stays marked on its button, so the names left to try can be told apart.
    if (rt::Clip* tried = button ? button->child("tried") : nullptr) tried->setVisible(true);
}

void Answering::variante_gresiteunu(rt::Event& e) { wrongAnswer(scoring_.varianta_gresita_apasata1, e.currentTarget); }
void Answering::variante_gresitedoi(rt::Event& e) { wrongAnswer(scoring_.varianta_gresita_apasata2, e.currentTarget); }
void Answering::variante_gresitetrei(rt::Event& e) { wrongAnswer(scoring_.varianta_gresita_apasata3, e.currentTarget); }

void Answering::clearAnswerMarks() {
    for (const char* mark : {"variante.varianta_gresita1.tried", "variante.varianta_gresita2.tried",
                             "variante.varianta_gresita3.tried", "variante.varianta_corecta.found"})
        screen_.hide(mark);
}

namespace {
// The answer button under the pointer: the child of the answer group that holds the target.
rt::Clip* answerButton(rt::Event& e) {
    rt::Clip* group = e.currentTarget;
    // The target may lie deep inside a button, so the walk goes up until it meets a direct child
    // of the group. If the group itself was hit, the walk passes above it and gives null, and no
    // button changes its frame.
    for (rt::Clip* c = e.target.get(); c; c = c->parent())
        if (c->parent() == group) return c;
    return nullptr;
}
}  // namespace

void Answering::mouse_over_variante(rt::Event& e) {
    if (rt::Clip* b = answerButton(e)) b->gotoAndStop(2);
}
void Answering::mouse_out_variante(rt::Event& e) {
    if (rt::Clip* b = answerButton(e)) b->gotoAndStop(1);
}

}  // namespace tob
