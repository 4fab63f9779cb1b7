/*
 * Shows the credit rows in pages of up to eight, drawn into fixed row clips. showCreditsPage() has
 * pageStarts() cut the list anew on each call, clamps the page asked for, fills the rows and keeps
 * the page in creditsPage_, from which the previous and next buttons step. The view lies inside
 * the help panel, so closeIfShown() has to look at both.
 */
#include "services/credits.h"

#include <algorithm>
#include <functional>
#include <string>

namespace tob {

namespace {
constexpr int kCreditRowsPerPage = 8;  // the rows drawn in the credits view's art

// Where each page starts: the sets, fonts and sounds first, then the pictures, a
// whole number of rows a page, so no entry is split over two pages.
std::vector<size_t> pageStarts(const std::vector<CreditRow>& rows) {
    // The leading 0 gives even an empty list one page, which keeps the clamp in showCreditsPage()
    // valid.
    std::vector<size_t> starts{0};
    size_t onPage = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A change of wholeSet also starts a page: ten whole sets followed by three pictures give
        // the starts 0, 8 and 10, so pages of 8, 2 and 3 rows.
        const bool newSection = i > 0 && rows[i].wholeSet != rows[i - 1].wholeSet;
        if (onPage == size_t(kCreditRowsPerPage) || (newSection && onPage > 0)) {
            starts.push_back(i);
            onPage = 0;
        }
        ++onPage;
    }
    return starts;
}
}  // namespace

void Credits::wireCredits() {
    auto wire = [this](const char* path, std::function<void()> fn) {
        rt::Clip* c = screen_.game(path);
        if (!c) return;
        c->buttonMode = true;
        c->on(rt::ev::Click, "credits", [fn](rt::Event&) { fn(); });  // a step of the view, not a handler
        cues_.clickOn(c);
        GameScreen::hoverPair(c, "over", "out");
    };
    screen_.hide("info_help.credits_view");
    wire("info_help.credits_btn", [this] {
        screen_.show("info_help.credits_view");
        showCreditsPage(0);
    });
    wire("info_help.credits_view.prev", [this] { showCreditsPage(creditsPage_ - 1); });
    wire("info_help.credits_view.next", [this] { showCreditsPage(creditsPage_ + 1); });
    wire("info_help.credits_view.close", [this] { screen_.hide("info_help.credits_view"); });
}

void Credits::showCreditsPage(int page) {
    const std::vector<CreditRow>& rows = rows_;
    const std::vector<size_t> starts = pageStarts(rows);
    const int pages = int(starts.size());
    // Stepping back from the first page or on from the last stays on that page.
    creditsPage_ = std::clamp(page, 0, pages - 1);
    const size_t from = starts[size_t(creditsPage_)];
    // One past the page's last row: the next page's start, or the end of the list on the last
    // page.
    const size_t to = creditsPage_ + 1 < pages ? starts[size_t(creditsPage_) + 1] : rows.size();
    const bool sets = from < rows.size() && rows[from].wholeSet;
    screen_.setText("info_help.credits_view.head_what", sets ? "Pictures, fonts, sounds" : "Picture");
    for (int r = 0; r < kCreditRowsPerPage; ++r) {
        const std::string row = "info_help.credits_view.row" + std::to_string(r + 1);
        // With from 8 and to 10, r 0 and 1 take rows 8 and 9, and the other six row clips are
        // hidden and their texts emptied.
        const CreditRow* c = from + size_t(r) < to ? &rows[from + size_t(r)] : nullptr;
        screen_.show(row, c != nullptr);  // a short page ends with its last entry, no empty stripes
        screen_.setText(row + ".what", c ? c->what : "");
        screen_.setText(row + ".author", c ? c->author : "");
        screen_.setText(row + ".licence", c ? c->licence : "");
        screen_.setText(row + ".package", c ? c->package : "");
    }
    screen_.setText("info_help.credits_view.page_number",
            "Page " + std::to_string(creditsPage_ + 1) + " of " + std::to_string(pages));
    screen_.show("info_help.credits_view.prev", creditsPage_ > 0);
    screen_.show("info_help.credits_view.next", creditsPage_ + 1 < pages);
}

bool Credits::closeIfShown() {
    rt::Clip* help = screen_.game("info_help");
    rt::Clip* credits = screen_.game("info_help.credits_view");
    // Hiding the help panel leaves the view's own visible flag as it was, so both are checked;
    // otherwise Back could be used up on a view that is not on screen.
    if (!help || !help->visible() || !credits || !credits->visible()) return false;
    credits->setVisible(false);
    return true;
}

}  // namespace tob
