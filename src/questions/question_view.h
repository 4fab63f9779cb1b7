#pragma once
// A question of the catalogue written onto the game screen: its four names in the layout
// the deck drew, its picture in both picture views, its name and fact on the result panel.
#include <string>

#include "questions/catalogue.h"
#include "questions/deck.h"
#include "screen/game_screen.h"

namespace tob {

class QuestionView {
public:
    QuestionView(GameScreen& screen, const Catalogue& catalogue, Deck& deck)
        : screen_(screen), catalogue_(catalogue), deck_(deck) {}

    // Question n; nothing changes where the catalogue has no question n (0 after a draw
    // from an empty deck).
    void showQuestion(int n);
    void writeTutorialQuestion();
    // Both picture views always show the same picture.
    void movePictures(int picture);
    // The name the correct answer's button shows (empty on a screen built since).
    const std::string& correctName() const { return correctName_; }
    // The animal the result panel names (empty on a screen built since).
    const std::string& panelName() const { return panelName_; }
    void newScreen() {
        correctName_.clear();
        panelName_.clear();
    }

private:
    void writeNames(const QuestionRecord& q);
    void writePanel(const QuestionRecord& q);

    GameScreen& screen_;
    const Catalogue& catalogue_;
    Deck& deck_;
    std::string correctName_;
    std::string panelName_;
};

}  // namespace tob
