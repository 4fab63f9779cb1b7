// The level tally: the result panel opens with what the level scored.
#include "play/tally.h"

#include "platform/number_text.h"

namespace tob {

using namespace std::chrono_literals;

// Adds totalScore and score_stickere to both the running total and the level score, so a second
// call for the same answer would count them twice.
void Tally::delaycorrect() {
    if (rt::Clip* s = screen_.game("greatJob.stars")) s->gotoAndPlay(1);
    screen_.show("greatJob");
    reader_.readAloud(around_.animalName());
    // Tied to this visit, so a restart within the 3.5 seconds leaves the button hidden.
    screen_.laterInThisVisit(3500ms, [this] { screen_.show("greatJob.next_photo"); });
    scoring_.REALscore += double(scoring_.totalScore);
    scoring_.REALscore += scoring_.score_stickere;
    screen_.showNumber("realscore", scoring_.REALscore, scoring_.shown.total);
    screen_.setText("greatJob.realscore_greatJob", numberText(scoring_.REALscore));
    scoring_.levelscore += double(scoring_.totalScore);
    scoring_.levelscore += scoring_.score_stickere;
    // The star meter aims from this shown value: 290 gives frame 30.
    screen_.showNumber("scor_level", scoring_.levelscore, scoring_.shown.levelScore);
    scoring_.showLevelSums();
    progress_.storeNumber("storedREALscore", scoring_.REALscore);
    games_.submitScore(settings_.LEADERBOARD_TOTAL_ID, scoring_.REALscore.value());
    log_.write("am salvat scorul pe google=" + numberText(scoring_.REALscore));
    // Comes after the sums because it picks the sound from levelscore at once: 0 + 10 + 280 = 290
    // earns fiveSound.
    scoring_.playRatingSoundLater();
}

}  // namespace tob
