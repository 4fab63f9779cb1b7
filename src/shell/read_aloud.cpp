// Names read aloud, for players who cannot read them yet: a finger (or the pointer)
// held on an answer for half a second reads its name, and the result panel reads the
// animal's. A hold that read never counts as a tap. The sound settings switch it off.
#include "shell/root_screen.h"

#include "platform/speech.h"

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

void RootScreen::readAloud(const std::string& text) {
    if (!readAloudOn || !p.speech || text.empty()) return;
    p.speech->say(text);
}

void RootScreen::wireHoldToRead() {
    attach(game("variante"), rt::ev::MouseDown, "holdToRead", &RootScreen::holdToRead);
}

void RootScreen::holdToRead(rt::Event& e) {
    if (!readAloudOn) return;
    rt::Clip* button = answerUnder(game("variante"), e.target.get());
    if (!button) return;
    std::weak_ptr<rt::Clip> held = button->shared_from_this();
    const std::uint64_t press = ++holdPresses;
    laterInThisVisit(kHoldToRead, [this, held, press] {
        // Still held: this press, the finger down on this button the whole time.
        rt::ClipPtr b = held.lock();
        if (!b || press != holdPresses || p.stage.pressedControl() != b || !readAloudOn) return;
        p.stage.cancelTap();
        readAloud(nameOn(*b));
    });
}

}  // namespace tob
