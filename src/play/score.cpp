// The level tally, the rating sound and the two star meters.
#include <cmath>

#include "shell/root_screen.h"

namespace tob {

using namespace std::chrono_literals;

// Opens the result panel and adds the level's sums to the total, 650 ms after a
// correct answer at level 1 or higher.
void RootScreen::delaycorrect() {
    if (rt::Clip* s = game("greatJob.stars")) s->gotoAndPlay(1);
    show("greatJob");
    readAloud(textOf("greatJob.ANIMALname_greatJob"));
    laterInThisVisit(3500ms, [this] { show("greatJob.next_photo"); });
    REALscore += double(totalScore);
    REALscore += score_stickere;
    showNumber("realscore", REALscore, shown_.total);
    setText("greatJob.realscore_greatJob", numberText(REALscore));
    levelscore += double(totalScore);
    levelscore += score_stickere;
    showNumber("scor_level", levelscore, shown_.levelScore);
    showLevelSums();
    storeNumber("storedREALscore", REALscore);
    services.games.submitScore(p.settings.LEADERBOARD_TOTAL_ID, REALscore.value());
    p.log.write("am salvat scorul pe google=" + numberText(REALscore));
    playRatingSoundLater();
}

void RootScreen::showLevelSums() {
    setText("greatJob.text2_greatJob", numberText(score_stickere));
    setText("greatJob.text1_greatJob", numberText(totalScore));
    setText("greatJob.scor_level_greatJob", numberText(levelscore));
}

// The rating sound is chosen from the level score now and heard a second later.
void RootScreen::playRatingSoundLater() {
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
    laterInThisVisit(1000ms, [chosen] { chosen.play(0); });
}

// The two star checks follow the scores shown, not the fields, on purpose: a score is shown
// only at the moments the score rules name, so a meter agrees with the score the player
// sees even where a field has moved on unseen (Next sets levelscore to 0 but leaves the
// shown level score as it was until the next tally).
double RootScreen::starTarget() const { return std::ceil(shown_.levelScore / 10) + 1; }

double RootScreen::starHighscoreTarget() const { return std::floor(shown_.total / 1000 + 0.5) + 1; }

void RootScreen::star(rt::Event&) {
    if (rt::Clip* stars = game("greatJob.stars")) stopStarsAt(*stars, starTarget());
}

void RootScreen::star_highscore(rt::Event&) {
    if (rt::Clip* stars = game("stars_highscore")) stopStarsAt(*stars, starHighscoreTarget());
}

// A score that earns no star aims at frame 1 or below. A restarted clip has moved past
// frame 1 before its first check, so it would run through every star (or, below frame 1,
// round and round) before showing none: it rests on frame 1, empty, at once instead.
void RootScreen::stopStarsAt(rt::Clip& stars, double target) {
    if (target <= 1) {
        if (stars.isPlaying() || stars.currentFrame() != 1) stars.gotoAndStop(1);
    } else if (stars.currentFrame() == target) {
        stars.stop();
    }
}

// A check only stops its clip on the aimed frame or empties it: a clip at rest is beyond
// its reach unless it must go back to frame 1. (A clip that plays keeps the frames going
// by itself.)
bool RootScreen::starsBeyondReach(const rt::Clip* stars, double target) {
    if (!stars) return true;
    if (target <= 1) return !stars->isPlaying() && stars->currentFrame() == 1;
    return !stars->isPlaying() || stars->currentFrame() != target;
}

}  // namespace tob
