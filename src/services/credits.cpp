// The credits of the pictures, fonts and sounds, read page by page from the help panel.
#include <algorithm>

#include "shell/root_screen.h"

namespace tob {

namespace {
constexpr int kCreditLinesPerPage = 14;
}

void RootScreen::wireCredits() {
    auto wire = [this](const char* path, std::function<void()> fn) {
        if (rt::Clip* c = game(path)) {
            c->buttonMode = true;
            c->on(rt::ev::Click, "credits", [fn](rt::Event&) { fn(); });
            c->on(rt::ev::Click, "gameclickbutton", [this](rt::Event& e) { gameclickbutton(e); });
            c->on(rt::ev::MouseOver, "over", [](rt::Event& e) { hoverFrame(e, 2); });
            c->on(rt::ev::MouseOut, "out", [](rt::Event& e) { hoverFrame(e, 1); });
        }
    };
    hide("info_help.credits_view");
    wire("info_help.credits_btn", [this] {
        show("info_help.credits_view");
        showCreditsPage(0);
    });
    wire("info_help.credits_view.prev", [this] { showCreditsPage(creditsPage_ - 1); });
    wire("info_help.credits_view.next", [this] { showCreditsPage(creditsPage_ + 1); });
    wire("info_help.credits_view.close", [this] { hide("info_help.credits_view"); });
}

void RootScreen::showCreditsPage(int page) {
    const int lines = int(p.credits.size());
    const int pages = std::max(1, (lines + kCreditLinesPerPage - 1) / kCreditLinesPerPage);
    creditsPage_ = std::clamp(page, 0, pages - 1);
    std::string text;
    for (int i = creditsPage_ * kCreditLinesPerPage; i < std::min(lines, (creditsPage_ + 1) * kCreditLinesPerPage); ++i)
        text += p.credits[size_t(i)] + "\n";
    setText("info_help.credits_view.page_text", text);
    setText("info_help.credits_view.page_number",
            "Page " + std::to_string(creditsPage_ + 1) + " of " + std::to_string(pages));
}

}  // namespace tob
