// The level tally's sums, the rating sound and the two star meters.
#include "play/scoring.h"

#include <cmath>

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

void Scoring::resetToDefaults() {
    ghiciteConsecutiv = 0;
    REALscore = 0;
    score = 10;
    score_hint = 50;
    score_google = 50;
    score_facebook = 50;
    score_tweeter = 50;
    score_variante_gresite = 50;
    resetLevelFlags();
    levelscore = 0;
    totalScore = 0;
    score_stickere = 280;
    final_score = 0;
}

void Scoring::resetLevelFlags() {
    google_apasat = facebook_apasat = tweeter_apasat = hint_apasat = 1;
    varianta_gresita_apasata1 = varianta_gresita_apasata2 = varianta_gresita_apasata3 = 1;
}

void Scoring::makeRatingSounds() {
    greatjobSound = Sound(&sound_, "great");
    fiveSound = Sound(&sound_, "fivestars");
    oneSound = Sound(&sound_, "onestar");
}

void Scoring::showLevelSums() {
    screen_.setText("greatJob.text2_greatJob", numberText(score_stickere));
    screen_.setText("greatJob.text1_greatJob", numberText(totalScore));
    screen_.setText("greatJob.scor_level_greatJob", numberText(levelscore));
}

// Written at every level's set-up and on entering the game, so a fresh question never shows
// the numbers the level before left on the scoreboard, nor the total as its level score.
void Scoring::showLevelStart() {
    screen_.setText("text1", numberText(totalScore));
    screen_.setText("text2", numberText(score_stickere));
    screen_.showNumber("scor_level", levelscore, shown.levelScore);
}

void Scoring::playRatingSoundLater() {
    const double ls = levelscore;
    Sound* cue = nullptr;
    if (ls >= 281)
        cue = &fiveSound;
    else if (ls >= 200)
        cue = &greatjobSound;
    else if (ls <= 100)
        cue = &oneSound;
    if (!cue) return;
    const Sound chosen = *cue;
    screen_.laterInThisVisit(1000ms, [chosen] { chosen.play(); });
}

// The two star checks follow the scores shown, not the fields, on purpose: a score is shown
// only at the moments the score rules name, so a meter agrees with the score the player
// sees even where a field has moved on unseen (Next sets levelscore to 0 but leaves the
// shown level score as it was until the next tally).
double Scoring::starTarget() const { return std::ceil(shown.levelScore / 10) + 1; }

double Scoring::starHighscoreTarget() const { return std::floor(shown.total / 1000 + 0.5) + 1; }

void Scoring::star(rt::Event&) {
    if (rt::Clip* stars = screen_.game("greatJob.stars")) stopStarsAt(*stars, starTarget());
}

void Scoring::star_highscore(rt::Event&) {
    if (rt::Clip* stars = screen_.game("stars_highscore")) stopStarsAt(*stars, starHighscoreTarget());
}

// A score that earns no star aims at frame 1 or below. A restarted clip has moved past
// frame 1 before its first check, so it would run through every star (or, below frame 1,
// round and round) before showing none: it rests on frame 1, empty, at once instead.
void Scoring::stopStarsAt(rt::Clip& stars, double target) {
    if (target <= 1) {
        if (stars.isPlaying() || stars.currentFrame() != 1) stars.gotoAndStop(1);
    } else if (stars.currentFrame() == target) {
        stars.stop();
    }
}

// A check only stops its clip on the aimed frame or empties it: a clip at rest is beyond
// its reach unless it must go back to frame 1. (A clip that plays keeps the frames going
// by itself.)
bool Scoring::starsBeyondReach(const rt::Clip* stars, double target) {
    if (!stars) return true;
    if (target <= 1) return !stars->isPlaying() && stars->currentFrame() == 1;
    return !stars->isPlaying() || stars->currentFrame() != target;
}

}  // namespace tob
