// The level tally: the result panel opens with what the level scored.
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
    scoring.REALscore += double(scoring.totalScore);
    scoring.REALscore += scoring.score_stickere;
    showNumber("realscore", scoring.REALscore, scoring.shown.total);
    setText("greatJob.realscore_greatJob", numberText(scoring.REALscore));
    scoring.levelscore += double(scoring.totalScore);
    scoring.levelscore += scoring.score_stickere;
    showNumber("scor_level", scoring.levelscore, scoring.shown.levelScore);
    scoring.showLevelSums();
    storeNumber("storedREALscore", scoring.REALscore);
    services.games.submitScore(p.settings.LEADERBOARD_TOTAL_ID, scoring.REALscore.value());
    p.log.write("am salvat scorul pe google=" + numberText(scoring.REALscore));
    scoring.playRatingSoundLater();
}

}  // namespace tob
