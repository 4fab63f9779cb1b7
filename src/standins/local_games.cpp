/*
 * Keeps unlocked achievements and the two score boards as flat lists of numbers in a store file,
 * and draws them as views over the stage. create() opens the store and refuses bad entries; until
 * it has run on an enabled provider, sign-in, unlocks, scores and views do nothing. Unlocks and
 * scores read a whole list, change it, then set and commit it. The views read the same lists back
 * through best() and unlocked(). The album fills its pictures in timed steps, which stop when
 * view_ or albumPage_ has changed.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>

#include "standins/local_services.h"

namespace tob {

LocalGames::LocalGames(PlatformBundle platform, std::string dataDir, bool enabled)
    : p_(std::move(platform)), dataDir_(std::move(dataDir)), enabled_(enabled) {
    clock = [] {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

// file_ is null when create() never ran or the provider is switched off.
LocalGames::~LocalGames() {
    if (file_) file_->flush();
}

namespace {

// A NaN fails isfinite, so the marker that stands for a number stored in place of a list is
// refused here like any bad entry.
bool wholeWithin(double v, double low, double high) {
    return std::isfinite(v) && v == std::floor(v) && v >= low && v <= high;
}

// Scores the game submits are 32-bit totals and streaks; dates run from 1970 to the year 9999.
constexpr double kLowestScore = -2147483648.0, kHighestScore = 4294967295.0, kLastDate = 253402300799.0;

}  // namespace

// A second call keeps the store already open. The entries are checked before anything reads them,
// so the later casts to int and long long meet whole numbers within range.
void LocalGames::create() {
    if (!enabled_ || file_) return;
    file_ = std::make_unique<FileStore>((std::filesystem::path(dataDir_) / "tobrenna-games.store").string(),
                                        [this](const std::string& m) { p_.log.write(m); },
                                        StoreLabel::forName("tobrenna-games"));
    file_->groupCommits = false;
    dropUnusableEntries();
}

// Entries that no play of the game can have written are refused one by one; the rest stays.
void LocalGames::dropUnusableEntries() {
    // A key never stored gives nullopt and is left alone, unlike a value of the wrong type, which
    // is replaced by a list.
    auto listOf = [this](const char* key) -> std::optional<std::vector<double>> {
        auto v = file_->get(key);
        if (!v) return std::nullopt;
        if (const auto* list = std::get_if<std::vector<double>>(&*v)) return *list;
        return std::vector<double>{std::nan("")};  // a number where a list belongs: one unusable entry
    };
    auto report = [this](const char* key, size_t dropped) {
        if (dropped)
            p_.log.write("games store: " + std::to_string(dropped) + " unusable entr" + (dropped == 1 ? "y" : "ies") +
                         " of " + key + " refused");
    };
    if (auto list = listOf("unlocked")) {
        std::vector<double> kept;
        // A repeat counts as unusable too: 3, 3, 201, 2.5 keeps the first 3 and reports three
        // entries refused.
        for (double q : *list)
            if (wholeWithin(q, 1, 200) && std::find(kept.begin(), kept.end(), q) == kept.end()) kept.push_back(q);
        const size_t dropped = list->size() - kept.size();
        if (dropped) file_->set("unlocked", kept);
        report("unlocked", dropped);
    }
    for (const char* key : {"bestTotals", "bestStreaks"}) {
        auto list = listOf(key);
        if (!list) continue;
        std::vector<double> kept;
        // Scores and dates alternate, so a pair stands or falls as one; a bad date takes its score
        // with it.
        for (size_t i = 0; i + 1 < list->size(); i += 2)
            if (wholeWithin((*list)[i], kLowestScore, kHighestScore) && wholeWithin((*list)[i + 1], 0, kLastDate)) {
                kept.push_back((*list)[i]);
                kept.push_back((*list)[i + 1]);
            }
        // Rounding up counts a lone last score as an entry: five numbers with two good pairs give
        // 3 - 2 = 1 dropped. The single NaN marker gives 1 - 0 = 1, and an empty list is stored in
        // its place.
        const size_t dropped = (list->size() + 1) / 2 - kept.size() / 2;
        if (dropped) file_->set(key, kept);
        report(key, dropped);
    }
}

void LocalGames::requestSignIn() {
    if (!file_) return;
    p_.loop.setTimeout(kSignInTakes, owner_.guard([this] {
        // The handler is looked up when the delay ends, so one set after the request is still
        // called.
        if (onSignedIn) onSignedIn();
    }));
}

// An achievement is stored as its question number, found from its id's place in ACHIEVEMENT_IDS:
// the first id is question 1. An unknown id, or one already unlocked, returns before anything is
// written.
void LocalGames::unlockAchievement(const std::string& id) {
    if (!file_) return;
    const auto& ids = p_.settings.ACHIEVEMENT_IDS;
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return;
    const double question = double(it - ids.begin() + 1);
    std::vector<double> list;
    if (auto v = file_->get("unlocked"); v && std::holds_alternative<std::vector<double>>(*v))
        list = std::get<std::vector<double>>(*v);
    if (std::find(list.begin(), list.end(), question) != list.end()) return;
    list.push_back(question);
    file_->set("unlocked", list);
    file_->commit();
}

// The numbers come in the order they were unlocked, not sorted; with no store or no list the
// result is empty.
std::vector<int> LocalGames::unlocked() const {
    std::vector<int> out;
    if (!file_) return out;
    if (auto v = file_->get("unlocked"); v && std::holds_alternative<std::vector<double>>(*v))
        for (double q : std::get<std::vector<double>>(*v)) out.push_back(int(q));
    return out;
}

// Whatever is not the streak board's id falls to the totals, an unknown id included.
std::string LocalGames::boardKey(const std::string& leaderboard) const {
    return leaderboard == p_.settings.LEADERBOARD_STREAK_ID ? "bestStreaks" : "bestTotals";
}

std::vector<std::pair<long long, long long>> LocalGames::lines(const std::string& leaderboard) const {
    std::vector<std::pair<long long, long long>> out;
    if (!file_) return out;
    if (auto v = file_->get(boardKey(leaderboard)); v && std::holds_alternative<std::vector<double>>(*v)) {
        const auto& flat = std::get<std::vector<double>>(*v);
        // Numbers 120, t1, 90, t2 become the lines (120, t1) and (90, t2). Testing i + 1 keeps an
        // odd last number from being read as half a line.
        for (size_t i = 0; i + 1 < flat.size(); i += 2) out.push_back({(long long)flat[i], (long long)flat[i + 1]});
    }
    return out;
}

std::vector<std::pair<long long, long long>> LocalGames::best(const std::string& leaderboard) const {
    auto list = lines(leaderboard);
    // Sorting works on a copy, so the stored order of play is untouched. Being stable, it ranks
    // the earlier of two games with equal scores first.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
    if (list.size() > size_t(kBestKept)) list.resize(kBestKept);
    return list;
}

// Both boards are marked, but a board's mark is cleared by its own next score, so a total does not
// use up the streak's new line.
void LocalGames::newGame() { newGameOn_[0] = newGameOn_[1] = true; }

// A score betters its game's line or, for a new game, opens one: the running totals of one
// game are one line, its best, as a provider keeps one score for each player.
void LocalGames::submitScore(const std::string& leaderboard, long long score) {
    if (!file_) return;
    auto list = lines(leaderboard);
    bool& newGame = newGameOn_[boardKey(leaderboard) == "bestStreaks" ? 1 : 0];
    // With no lines yet, 50 opens one; 80 then replaces it and 70 changes nothing. After
    // newGame(), 30 opens a second line although it is lower than 80.
    if (list.empty() || newGame) {
        list.push_back({score, clock()});
        newGame = false;
    } else if (score > list.back().first) {
        list.back() = {score, clock()};
    } else {
        // An equal score also ends here, so the line keeps the day the score was first reached.
        return;
    }
    if (list.size() > size_t(kGamesKept)) {
        // The board forgets its weakest game, never the one being played.
        auto weakest = std::min_element(list.begin(), list.end() - 1, [](auto& a, auto& b) { return a.first < b.first; });
        // Erasing keeps the order of the rest, so the last line is still the current game, which
        // the next submit compares against. Among equally weak games the oldest goes.
        list.erase(weakest);
    }
    std::vector<double> flat;
    for (auto [s, t] : list) {
        flat.push_back(double(s));
        flat.push_back(double(t));
    }
    file_->set(boardKey(leaderboard), flat);
    file_->commit();
}

// Any view still open is closed first, so view_ and the Back handler belong to one view at a time.
void LocalGames::openView(const char* def) {
    closeView();
    view_ = rt::Clip::create("gamesView", &p_.library.get(def), &p_.library);
    if (rt::Clip* close = view_->child("closeBtn")) {
        close->buttonMode = true;
        close->on(rt::ev::Click, "closeView", [this](rt::Event&) { closeView(); });
    }
    p_.stage.root().addChild(view_);
    p_.lifecycle.interceptBack("gamesView", [this] {
        if (!view_) return false;
        closeView();
        return true;
    });
}

// Clearing view_ is also what makes a pending picture step stop. With no view open this does no
// harm, and openView relies on that.
void LocalGames::closeView() {
    if (view_ && view_->parent()) view_->parent()->removeChild(view_.get());
    view_.reset();
    p_.lifecycle.releaseBack("gamesView");
}

namespace {
// The day is counted in UTC: 86400 gives 1970-01-02. Ten characters and the terminator fit the
// buffer because stored dates end with the year 9999.
std::string dateOf(long long unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}
}  // namespace

void LocalGames::showLeaderboards() {
    if (!file_) return;
    openView("GamesLeaderboards");
    auto write = [this](const char* child, const std::string& board) {
        std::string text;
        int rank = 0;
        // A best score of 120 made at 86400 is written as "1.  120   1970-01-02".
        for (auto [score, when] : best(board))
            text += std::to_string(++rank) + ".  " + std::to_string(score) + "   " + dateOf(when) + "\n";
        if (text.empty()) text = "No scores yet";
        if (rt::Clip* c = view_->child(child)) c->setText(text);
    };
    write("totals", p_.settings.LEADERBOARD_TOTAL_ID);
    write("streaks", p_.settings.LEADERBOARD_STREAK_ID);
}

void LocalGames::showAchievements() {
    if (!file_) return;
    openView("GamesAchievements");
    albumPage_ = 0;
    for (const char* b : {"prevBtn", "nextBtn"}) {
        if (rt::Clip* c = view_->child(b)) {
            c->buttonMode = true;
            const int step = std::string(b) == "prevBtn" ? -1 : 1;
            // The handler keeps its step but reads albumPage_ at the tap, so it turns from the
            // page then showing; showAlbumPage clamps the result.
            c->on(rt::ev::Click, "turnPage", [this, step](rt::Event&) { showAlbumPage(albumPage_ + step); });
        }
    }
    showAlbumPage(0);
}

// A page's pictures, slow to read the first time, come a few at a time after its names: the
// album (or its new page) is drawn at once, and no one frame holds up the page for them all.
void LocalGames::revealPictures() {
    // A weak pointer lets a closed view go while the step waits. Comparing it with view_ also
    // stops a step meant for an earlier album from acting on one opened since.
    std::weak_ptr<rt::Clip> opened = view_;
    const int page = albumPage_;
    p_.loop.setTimeout(kAlbumPicturesEvery, owner_.guard([this, opened, page] {
        if (!view_ || opened.lock() != view_ || page != albumPage_) return;
        // With 20 pictures to a page and 10 at once, the count goes 0, 10, 20 in two steps, and
        // the second arms no third.
        picturesShown_ = std::min(kAlbumPage, picturesShown_ + kAlbumPicturesAtOnce);
        showPictures();
        if (picturesShown_ < kAlbumPage) revealPictures();
    }));
}

void LocalGames::showPictures() {
    const std::vector<int> got = unlocked();
    for (int i = 0; i < kAlbumPage; ++i) {
        rt::Clip* cell = view_->child("cell" + std::to_string(i + 1));
        rt::Clip* pic = cell ? cell->child("pic") : nullptr;
        if (!pic) continue;
        // Page index 1, first cell: 1 * 20 + 0 + 1 is question 21, whose picture is on frame 22.
        const int q = albumPage_ * kAlbumPage + i + 1;
        pic->setVisible(i < picturesShown_ && std::find(got.begin(), got.end(), q) != got.end());
        // A picture is sent to its frame only once it is to be seen, which spreads the slow first
        // reading over the steps.
        if (pic->visible()) pic->gotoAndStop(q + 1);
    }
}

// One page of the album: an answered animal shows its picture and name, the rest a question mark.
void LocalGames::showAlbumPage(int page) {
    if (!view_) return;
    // Rounded up, 200 questions at 20 a page make 10 pages, so albumPage_ stays within 0 to 9.
    const int pages = (200 + kAlbumPage - 1) / kAlbumPage;
    albumPage_ = std::clamp(page, 0, pages - 1);
    // Back to none before showPictures runs below, so the last page's pictures are hidden at once
    // and do not stand beside the new names.
    picturesShown_ = 0;
    const std::vector<int> got = unlocked();
    for (int i = 0; i < kAlbumPage; ++i) {
        rt::Clip* cell = view_->child("cell" + std::to_string(i + 1));
        if (!cell) continue;
        const int q = albumPage_ * kAlbumPage + i + 1;
        const bool known = std::find(got.begin(), got.end(), q) != got.end();
        const QuestionRecord* rec = p_.catalogue.find(q);
        if (rt::Clip* unknown = cell->child("unknown")) unknown->setVisible(!known);
        // An unlocked question missing from the catalogue loses its question mark picture but
        // still reads "?" as its name.
        if (rt::Clip* name = cell->child("name")) name->setText(known && rec ? rec->correctName : "?");
    }
    // The first page has no page before it, the last none after: no button that turns nowhere.
    if (rt::Clip* c = view_->child("prevBtn")) c->setVisible(albumPage_ > 0);
    if (rt::Clip* c = view_->child("nextBtn")) c->setVisible(albumPage_ + 1 < pages);
    if (rt::Clip* t = view_->child("pageText"))
        t->setText("Page " + std::to_string(albumPage_ + 1) + " of " + std::to_string(pages) + "  \u2013  " +
                   std::to_string(got.size()) + " of 200 found");
    showPictures();
    revealPictures();
}

}  // namespace tob
