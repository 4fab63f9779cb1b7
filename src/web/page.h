#pragma once
// What the game tells the page it runs in (web/shell.js draws the cards and keeps
// the saved progress in the browser's IndexedDB).
#include <string>

namespace tob::page {

// Writes the saved-progress folder through to IndexedDB (queued behind a write in flight).
void persistStore();
// The game has ended: the page offers to play again.
void showEnded();
// The time of the page's audio in ms: the audio context's own clock, which stands still
// while the browser holds sound back (before the first touch); the page's clock when
// there is no audio.
double soundClockMs();
// Opens a web address in a new tab (the page refuses anything but http and https).
void openLink(const char* url);
// The first frame of the title screen was drawn (for the page's timing).
void titleShown();
// What shows, in words, for the page's live text (read by screen readers): the screen
// and, on a question, its four names. Sent when it changes.
void describeScreen(const std::string& text);
// Makes the canvas's WebGL context as the game's renderer asks for it (see web/shell.js),
// in a piece of the start of its own: the renderer made next then finds it made.
void makeDrawingContext();
// The screen's dots per inch as the browser tells them (96 a CSS pixel's worth, times the
// device pixels a CSS pixel): the canvas may be drawn at fewer device pixels than the
// screen has (web/pixel_ratio.js), the screen's size in inches is the same.
double screenDpi();

}  // namespace tob::page
