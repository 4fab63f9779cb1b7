#pragma once
// The values behind the texts a few rules follow: what the game screen shows, which can
// differ from the field it was written from (Next sets the level score to 0 and leaves the
// shown one as it was until the next tally). Each is written with its text, at the same
// moments, and starts as the screen's art shows it.

namespace tob {

struct ShownValues {
    double levelScore = 0;     // the scoreboard's level score ("scor_level")
    double total = 0;          // the scoreboard's total ("realscore")
    double answeredLevel = 0;  // the level the result panel names
};

}  // namespace tob
