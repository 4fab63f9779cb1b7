#pragma once
// Names read aloud, for players who cannot read them yet: a finger (or the pointer)
// held on an answer for half a second reads its name, and the result panel reads the
// animal's. A hold that read never counts as a tap. The sound settings switch it off.
#include <cstdint>
#include <string>

#include "platform/speech.h"
#include "runtime/duration.h"
#include "runtime/stage.h"
#include "screen/game_screen.h"

namespace tob {

class ReadAloud {
public:
    static constexpr rt::Duration kHoldToRead = std::chrono::milliseconds(500);

    // on: the player's switch, kept by the sound settings.
    ReadAloud(Speech* speech, rt::Stage& stage, GameScreen& screen, const bool& on)
        : speech_(speech), stage_(stage), screen_(screen), on_(on) {}

    void readAloud(const std::string& text);
    // The answer block's presses start a hold, at each game screen set-up.
    void wireHoldToRead();
    void holdToRead(rt::Event& e);

private:
    Speech* speech_;
    rt::Stage& stage_;
    GameScreen& screen_;
    const bool& on_;
    std::uint64_t holdPresses_ = 0;  // tells a press from the next one on the same answer
};

}  // namespace tob
