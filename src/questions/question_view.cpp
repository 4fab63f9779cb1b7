// Writing a question of the catalogue onto the game screen.
#include "shell/root_screen.h"

namespace tob {

void RootScreen::showQuestion(int n) {
    const QuestionRecord* q = p.catalogue.find(n);
    if (!q) return;  // no record (0 after a draw from an empty deck): nothing changes
    setText("variante.varianta_gresita1.varianta1", q->wrongName1);
    setText("variante.varianta_gresita2.varianta2", q->wrongName2);
    setText("variante.varianta_gresita3.varianta3", q->wrongName3);
    showCorrectName(q->correctName);
    deck.placeAnswers();
    setText("greatJob.ANIMALname_greatJob", q->correctName);
    setText("greatJob.panou_hinturi.hinturi_GreatJob", q->fact);
    setText("hinturi", q->fact);
}

void RootScreen::writeTutorialQuestion() {
    const QuestionRecord& q = p.catalogue.tutorial;
    setText("variante.varianta_gresita1.varianta1", q.wrongName1);
    setText("variante.varianta_gresita2.varianta2", q.wrongName2);
    setText("variante.varianta_gresita3.varianta3", q.wrongName3);
    showCorrectName(q.correctName);
    setText("greatJob.ANIMALname_greatJob", q.correctName);
    setText("greatJob.panou_hinturi.hinturi_GreatJob", q.fact);
    setText("hinturi", q.fact);
}

void RootScreen::showCorrectName(const std::string& name) {
    rt::Clip* label = game("variante.varianta_corecta.varianta4");
    if (!label) return;
    label->setText(name);
    shown_.correctName = name;
}

// Both picture views always show the same picture.
void RootScreen::movePictures(int picture) {
    if (rt::Clip* v = game("poze")) v->gotoAndStop(picture);
    if (rt::Clip* v = game("greatJob.poze")) v->gotoAndStop(picture);
}

}  // namespace tob
