#pragma once
// What the game tells the page it runs in (web/shell.js draws the cards and keeps
// the saved progress in the browser's IndexedDB).
namespace tob::page {

// Writes the saved-progress folder through to IndexedDB (queued behind a write in flight).
void persistStore();
// The game has ended: the page offers to play again.
void showEnded();
// The first frame of the title screen was drawn (for the page's timing).
void titleShown();

}  // namespace tob::page
