#pragma once
// The game in a browser page: the same game as in the desktop window, drawn on the
// page's canvas with WebGL, played by touch or mouse, with the browser's audio, the
// saved progress in IndexedDB (through the page), and links in new tabs. The page
// calls step() once per animation frame while anything moves, and rests between turns
// as long as restMs() says when nothing does; nothing here blocks. The start is made in
// pieces (startSome), so that no one task of the page's holds the browser for long.
#include <cstdint>
#include <memory>
#include <string>

namespace tob {

class BrowserGame {
public:
    // dataDir: the folder the page keeps in IndexedDB; seed: the random source's seed
    // (tests give one to replay a game; players get a fresh one). Nothing is read yet.
    BrowserGame(const char* dataDir, std::uint64_t seed);
    ~BrowserGame();
    BrowserGame(const BrowserGame&) = delete;
    BrowserGame& operator=(const BrowserGame&) = delete;

    // One piece of the start (where the content is, the window, some records of the
    // catalogue, some definitions of the screens' art, the game put together, its launch): true once the game is ready for its turns, and
    // none of the calls below but this one may come before. Throws what the game cannot
    // start with (broken content, no WebGL).
    bool startSome();

    // One turn of the window's loop: the events that came in (the page hidden or shown
    // among them), the clock, sound completions, a drawing when something changed.
    // False once the game has ended. The page runs one per animation frame, and a few a
    // second while it is hidden, so the game's timers still fall due.
    bool step();
    // After a turn: 0 while the game needs a turn every animation frame (something moves,
    // something was just drawn); otherwise how many ms may pass before a turn is due
    // (the next timer, or a look at the sound), unless the player does something first.
    double restMs() const;
    // While the page covers the game (the card asking to turn the phone), the game's
    // clock stands still; uncovered, it goes on from the same moment.
    void hold(bool held);
    // The browser's Back button: the phone's Back key.
    void back();
    bool ended() const;
    // What the page's tests ask of an object, by the driver's dotted path from the root
    // ("confirmQuit_mc", "Titlescreen.play_btn") or from what the stand-ins put on the
    // stage ("houseBanner"): {"exists","shown","frame","text","bounds"} as JSON, bounds
    // as the driver's `bounds` gives them ({x, y, width, height} on the stage).
    std::string describe(const std::string& path) const;
    // The control the last tap of a finger or the mouse reached, by the driver's dotted
    // path ("GAME.extra.hint_info"); empty when none was.
    std::string lastTap() const;
    // What the game has done so far, for the page's tests and the benchmark, as JSON:
    // turns run ("steps"), display frames run, drawings made and the rectangles they
    // drew, frames presented; whether frames rest, and what keeps them going ("moving":
    // the paths of the clips that play or listen to every frame, "(tweens)" for tweens).
    // "waiting": the pictures shown with the loading look.
    std::string counts() const;

    // The pictures the page fetches after the start (listed in the content's
    // late-files.txt): the order the game will need them in, as a JSON array of content
    // names without their extension ("pictures/037"): the drawn question's first, then
    // the rest of the deck, then those already played; those that arrived already
    // among them, so that the order changes only when the deck does. Until one arrives,
    // its place shows the loading look.
    std::string fetchOrder() const;
    // A number that changes whenever fetchOrder would (the drawn question or the deck
    // changed), far cheaper to ask for: the page asks for the order only when it differs.
    // (A hash: two orders share a mark about once in four billion, which would only keep
    // the fetches in the order before.)
    std::uint32_t fetchOrderMark() const;
    // The page wrote a late file (a content name, "pictures/037.webp") into the content
    // folder: what showed it waiting is drawn again.
    void fileArrived(const std::string& name);

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace tob
