#pragma once
// Playing without a pointer: the number keys answer the four slots in reading order,
// H opens the hint, Enter or Space presses the primary button of what is showing, and
// Tab moves a focus ring over the controls a finger could tap now, in screen order.
// A key reaches a control only when a tap could (shown, enabled, not covered), and
// then exactly as a tap does: through the stage's tap, with the control's handlers in
// their order. Back stays the Back key's own handler's.
#include <memory>
#include <string>
#include <vector>

#include "platform/lifecycle.h"
#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/stage.h"

namespace tob {

class RootScreen;

class KeyboardPlay {
public:
    KeyboardPlay(RootScreen& root, rt::Stage& stage, rt::Library& library);
    ~KeyboardPlay();
    KeyboardPlay(const KeyboardPlay&) = delete;
    KeyboardPlay& operator=(const KeyboardPlay&) = delete;

    // The key-down handler; keys it does not play are left to the others.
    void onKey(KeyEvent& e);

    // What the last key of keyboard play reached: the control's dotted path from the
    // root, or empty with the reason in lastMiss().
    const std::string& lastReached() const { return lastReached_; }
    const std::string& lastMiss() const { return lastMiss_; }
    void forgetLast() {
        lastReached_.clear();
        lastMiss_.clear();
    }
    // The focused control, while the focus ring shows on it.
    rt::ClipPtr focused() const { return focused_.lock(); }
    rt::ClipPtr ring() const { return ring_; }

    // The controls a finger could tap now, in screen order (top to bottom, left to right).
    std::vector<rt::ClipPtr> focusOrder() const;
    // The four answer buttons in reading order.
    std::vector<rt::ClipPtr> answerSlots() const;
    // The primary button of what is showing, or null.
    rt::ClipPtr primary() const;

private:
    void press(const rt::ClipPtr& control);
    void pressPath(const std::string& path);
    void moveFocus(int step);
    void showRing();
    void hideRing();
    void followRing();
    rt::ClipPtr resolve(const std::string& path) const;
    std::string pathOf(const rt::Clip& c) const;

    RootScreen& root_;
    rt::Stage& stage_;
    rt::Library& library_;
    std::weak_ptr<rt::Clip> focused_;
    rt::ClipPtr ring_;
    std::string lastReached_, lastMiss_;
};

}  // namespace tob
