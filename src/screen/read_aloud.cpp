#include "screen/read_aloud.h"

namespace tob {

namespace {

constexpr const char* kAnswerButtons[] = {"varianta_gresita1", "varianta_gresita2", "varianta_gresita3",
                                          "varianta_corecta"};

// The answer button a press inside the answer block went down on, or null.
rt::Clip* answerUnder(rt::Clip* block, rt::Clip* target) {
    for (rt::Clip* c = target; c && c != block; c = c->parent())
        if (c->parent() == block)
            for (const char* name : kAnswerButtons)
                if (c->name == name) return c;
    return nullptr;
}

// The name an answer button shows: its label's text.
std::string nameOn(const rt::Clip& button) {
    for (const auto& child : button.children())
        if (child->text() && !child->text()->empty()) return *child->text();
    return {};
}

}  // namespace

void ReadAloud::readAloud(const std::string& text) {
    if (!on_ || !speech_ || text.empty()) return;
    speech_->say(text);
}

void ReadAloud::wireHoldToRead() {
    attachHandler(screen_.game("variante"), rt::ev::MouseDown, "holdToRead", this, &ReadAloud::holdToRead);
}

void ReadAloud::holdToRead(rt::Event& e) {
    if (!on_) return;
    rt::Clip* button = answerUnder(screen_.game("variante"), e.target.get());
    if (!button) return;
    std::weak_ptr<rt::Clip> held = button->shared_from_this();
    const std::uint64_t press = ++holdPresses_;
    screen_.laterInThisVisit(kHoldToRead, [this, held, press] {
        // Still held: this press, the finger down on this button the whole time.
        rt::ClipPtr b = held.lock();
        if (!b || press != holdPresses_ || stage_.pressedControl() != b || !on_) return;
        stage_.cancelTap();
        readAloud(nameOn(*b));
    });
}

}  // namespace tob
