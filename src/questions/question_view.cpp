// Writing a question of the catalogue onto the game screen.
#include "questions/question_view.h"

namespace tob {

void QuestionView::writeNames(const QuestionRecord& q) {
    screen_.setText("variante.varianta_gresita1.varianta1", q.wrongName1);
    screen_.setText("variante.varianta_gresita2.varianta2", q.wrongName2);
    screen_.setText("variante.varianta_gresita3.varianta3", q.wrongName3);
    // correctName_ is set only when the label exists, so it keeps matching what a button really
    // shows.
    if (rt::Clip* label = screen_.game("variante.varianta_corecta.varianta4")) {
        label->setText(q.correctName);
        correctName_ = q.correctName;
    }
}

// The result panel's name and fact, and the fact box's.
void QuestionView::writePanel(const QuestionRecord& q) {
    if (rt::Clip* label = screen_.game("greatJob.ANIMALname_greatJob")) {
        label->setText(q.correctName);
        panelName_ = q.correctName;
    }
    screen_.setText("greatJob.panou_hinturi.hinturi_GreatJob", q.fact);
    screen_.setText("hinturi", q.fact);
}

// The lookup comes first, so an unknown number leaves names, layout and panel as they were. The
// picture is not touched here: callers move it with movePictures.
void QuestionView::showQuestion(int n) {
    const QuestionRecord* q = catalogue_.find(n);
    if (!q) return;
    writeNames(*q);
    deck_.placeAnswers();
    writePanel(*q);
}

// Leaves the answer buttons where they stand, since no layout is applied.
void QuestionView::writeTutorialQuestion() {
    const QuestionRecord& q = catalogue_.tutorial;
    writeNames(q);
    writePanel(q);
}

// Takes a frame number, not a question number: level setup passes the question number plus one, so
// question 17 is frame 18.
void QuestionView::movePictures(int picture) {
    if (rt::Clip* v = screen_.game("poze")) v->gotoAndStop(picture);
    if (rt::Clip* v = screen_.game("greatJob.poze")) v->gotoAndStop(picture);
}

}  // namespace tob
