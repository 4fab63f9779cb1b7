#pragma once
// The game screen as each part of the game reaches it: the root clip and its four
// screens, the game screen's objects by path below GAME (all safe when the object is
// absent), their texts, the hover look of a control, and timeouts that never run once
// their owner is gone, or once the visit of the game screen that asked for them ended.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "runtime/clip.h"
#include "runtime/event_loop.h"

namespace tob {

class GameScreen {
public:
    explicit GameScreen(rt::EventLoop& loop) : loop_(loop) {}
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    void setRoot(rt::ClipPtr root) { root_ = std::move(root); }
    rt::Clip& root() const { return *root_; }
    const rt::ClipPtr& rootPtr() const { return root_; }
    // A child of the root by its name (a screen: "GAME", "Titlescreen", ...), or null.
    rt::ClipPtr screen(const std::string& name) const { return root_ ? root_->childPtr(name) : nullptr; }
    rt::ClipPtr GAME() const { return screen("GAME"); }

    // An object by its path below GAME; GAME itself for the empty path.
    rt::Clip* game(const std::string& path) const;
    void show(const std::string& path, bool visible = true);
    void hide(const std::string& path) { show(path, false); }
    void setText(const std::string& path, const std::string& text);
    std::string textOf(const std::string& path) const;
    // Writes a number's text and keeps the number shown (only where the object is).
    void showNumber(const std::string& path, double value, double& shownValue);
    bool gameShowing() const;

    // Frame 2 on over, frame 1 on out, for the control the handler hangs on.
    static void hoverFrame(rt::Event& e, int frame);
    // A hover pair of that look, under the two names.
    static void hoverPair(rt::Clip* c, const std::string& overName, const std::string& outName);

    // Runs fn delay from now; never once the owner of this screen is gone.
    void later(rt::Duration delay, std::function<void()> fn);
    // Runs fn later, unless the game screen visit that asked for it has ended meanwhile.
    void laterInThisVisit(rt::Duration delay, std::function<void()> fn);
    // A visit of the game screen begins (at each entry) or ends (what it left pending does nothing).
    void beginVisit() {
        visitWork_.cancelPending();
        inVisit_ = true;
    }
    void endVisit() {
        visitWork_.cancelPending();
        inVisit_ = false;
    }

private:
    rt::EventLoop& loop_;
    rt::ClipPtr root_;
    rt::OwnerToken owner_;      // guards every timeout set through this screen
    rt::OwnerToken visitWork_;  // what the visit on left pending, cancelled when it ends
    bool inVisit_ = false;
};

// Attaches a handler of owner under the handler's own name, the one way: attaching it
// again has no effect and detaching names it; nothing happens when the object is absent.
template <class Owner, class Arg>
void attachHandler(rt::Clip* c, const std::string& type, const std::string& name, Owner* owner,
                   void (Owner::*fn)(Arg)) {
    if (!c) return;
    c->on(type, name, [owner, fn](rt::Event& e) {
        if constexpr (std::is_pointer_v<Arg>)
            (owner->*fn)(&e);
        else
            (owner->*fn)(e);
    });
}

}  // namespace tob
