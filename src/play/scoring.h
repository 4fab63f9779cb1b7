#pragma once
// The score: the total, the level's own sums (leaves, bonus and cost), the costs and
// bonuses of the level's tools, which of them the level has used, the streak, and the
// two star meters and the rating sound that follow the scores shown.
#include "platform/game_values.h"
#include "platform/sound.h"
#include "play/shown_values.h"
#include "screen/game_screen.h"

namespace tob {

class Scoring {
public:
    Scoring(GameScreen& screen, SoundSystem& sound) : screen_(screen), sound_(sound) {}

    // A new game's scores and costs.
    void resetToDefaults();
    // The once-per-level flags back to "not used in this level yet".
    void resetLevelFlags();
    // The rating sounds, made with each game screen.
    void makeRatingSounds();
    // The result panel's list of what the level scored: leaves left, bonus and cost (the
    // time and streak bonuses are written at the answer), and their sum.
    void showLevelSums();
    // The scoreboard of a fresh question: what the level starts with.
    void showLevelStart();
    // The rating sound is chosen from the level score now and heard a second later.
    void playRatingSoundLater();

    // The star checks, every frame on the game screen.
    void star(rt::Event& e);
    void star_highscore(rt::Event& e);
    static void stopStarsAt(rt::Clip& stars, double target);
    // The frame each star check aims its clip at, from the score shown.
    double starTarget() const;
    double starHighscoreTarget() const;
    // Whether a check aiming at target would leave the clip as it is (then its every-frame
    // handler keeps no frames awake).
    static bool starsBeyondReach(const rt::Clip* stars, double target);

    double ghiciteConsecutiv = kEmptyNumber;
    Int32 REALscore;
    Int32 score;
    Int32 score_hint;
    Int32 score_google;
    Int32 score_facebook;
    Int32 score_tweeter;
    Int32 score_variante_gresite;
    double google_apasat = kEmptyNumber;
    double facebook_apasat = kEmptyNumber;
    double tweeter_apasat = kEmptyNumber;
    double hint_apasat = kEmptyNumber;
    double varianta_gresita_apasata1 = kEmptyNumber;
    double varianta_gresita_apasata2 = kEmptyNumber;
    double varianta_gresita_apasata3 = kEmptyNumber;
    Int32 levelscore;
    Int32 totalScore;
    double score_stickere = kEmptyNumber;
    double final_score = kEmptyNumber;
    Sound greatjobSound;
    Sound fiveSound;
    Sound oneSound;
    // The values behind the scores shown, as the game screen's art starts, at each visit.
    ShownValues shown;

private:
    GameScreen& screen_;
    SoundSystem& sound_;
};

}  // namespace tob
