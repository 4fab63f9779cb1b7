/*
 * Looks up clips below GAME by path and does nothing, or returns an empty result, when one is
 * absent. Timeouts go through later(), which wraps them in the owner's guard; laterInThisVisit()
 * adds a second guard, the one that beginVisit() and endVisit() cancel.
 */
#include "screen/game_screen.h"

#include "platform/number_text.h"

namespace tob {

rt::Clip* GameScreen::game(const std::string& path) const {
    rt::ClipPtr g = GAME();
    if (!g) return nullptr;
    return path.empty() ? g.get() : g->find(path);
}

void GameScreen::show(const std::string& path, bool visible) {
    if (rt::Clip* c = game(path)) c->setVisible(visible);
}

void GameScreen::setText(const std::string& path, const std::string& text) {
    if (rt::Clip* c = game(path)) c->setText(text);
}

std::string GameScreen::textOf(const std::string& path) const {
    rt::Clip* c = game(path);
    return c && c->text() ? *c->text() : std::string();
}

void GameScreen::showNumber(const std::string& path, double value, double& shownValue) {
    rt::Clip* c = game(path);
    if (!c) return;
    c->setText(numberText(value));
    // Left untouched when the clip is absent, so shownValue never claims a number that was not
    // written.
    shownValue = value;
}

bool GameScreen::gameShowing() const { return root_ && root_->currentFrame() == 4 && GAME(); }

void GameScreen::hoverFrame(rt::Event& e, int frame) {
    if (e.currentTarget) e.currentTarget->gotoAndStop(frame);
}

void GameScreen::hoverPair(rt::Clip* c, const std::string& overName, const std::string& outName) {
    if (!c) return;
    c->on(rt::ev::MouseOver, overName, [](rt::Event& e) { hoverFrame(e, 2); });
    c->on(rt::ev::MouseOut, outName, [](rt::Event& e) { hoverFrame(e, 1); });
}

void GameScreen::later(rt::Duration delay, std::function<void()> fn) {
    loop_.setTimeout(delay, owner_.guard(std::move(fn)));
}

void GameScreen::laterInThisVisit(rt::Duration delay, std::function<void()> fn) {
    // inVisit_ is copied when the work is asked for, not when it runs: work asked for outside a
    // visit is dropped whatever is showing when the delay ends.
    later(delay, visitWork_.guard([this, askedInAVisit = inVisit_, fn = std::move(fn)] {
        if (!askedInAVisit || !gameShowing()) return;
        fn();
    }));
}

}  // namespace tob
