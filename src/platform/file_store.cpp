/*
 * Keeps named numbers and lists of numbers in memory and mirrors them to one text file per store.
 * A store loads its file when constructed; set() changes memory, commit() marks the change for
 * saving, and a flush writes the whole file anew. A damaged file is renamed out of the way, and
 * one that cannot be read or moved sets blocked_, which stops writing. The provider hands out one
 * shared store per name and passes flushes and callbacks between the stores and the game.
 */
#include "file_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/number_text.h"
#include "files/safe_file.h"
#include "platform/utf8.h"
#include "runtime/read_number.h"

namespace tob {

namespace fs = std::filesystem;

namespace {

// The line number serves only the message. The exception passes through parse() to load(), so one
// bad number condemns the whole file.
double parseNumber(const std::string& s, int line) {
    // Older files spelt these nan, inf and -inf.
    if (s == "NaN" || s == "nan") return std::nan("");
    if (s == "Infinity" || s == "inf") return INFINITY;
    if (s == "-Infinity" || s == "-inf") return -INFINITY;
    const std::optional<double> v = rt::readNumber(s);
    if (!v) throw std::runtime_error("line " + std::to_string(line) + ": \"" + s + "\" is not a number");
    return *v;
}

// Stripping '\r' lets a file with Windows line ends read the same as one without.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The name becomes part of a path. With no slash allowed, it cannot lead out of the data folder.
bool validStoreName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

}  // namespace

std::string FileStore::serialize(const std::map<std::string, StoreValue>& values) {
    std::string out = "# Tobrenna saved progress. One key a line: a number, or a list of numbers in [ ].\n";
    for (const auto& [k, v] : values) {
        out += k + " = ";
        if (const double* d = std::get_if<double>(&v)) {
            out += numberText(*d);
        } else {
            const auto& list = std::get<std::vector<double>>(v);
            out += "[";
            for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + numberText(list[i]);
            out += "]";
        }
        out += "\n";
    }
    // Written last, so a file cut off part way lacks it and parse() can tell.
    out += "# end\n";
    return out;
}

// Gives all the values or throws at the first bad line, never a partial result. If a key occurs
// twice, the later line wins.
std::map<std::string, StoreValue> FileStore::parse(const std::string& text) {
    std::map<std::string, StoreValue> out;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    bool ended = false;
    while (std::getline(in, raw)) {
        ++line;
        std::string s = trim(raw);
        if (s == "# end") {
            ended = true;
            continue;
        }
        // Tested before the end mark is considered, so blank lines and comments may follow "# end"
        // but a key may not.
        if (s.empty() || s[0] == '#') continue;
        if (ended) throw std::runtime_error("line " + std::to_string(line) + ": text after the end mark");
        size_t eq = s.find('=');
        if (eq == std::string::npos) throw std::runtime_error("line " + std::to_string(line) + ": no '='");
        std::string key = trim(s.substr(0, eq)), val = trim(s.substr(eq + 1));
        if (key.empty()) throw std::runtime_error("line " + std::to_string(line) + ": empty key");
        if (!val.empty() && val.front() == '[') {
            // A lone "[" fails here too, since its last character is not ']'. The value therefore
            // has at least two characters when size() - 2 is taken below.
            if (val.back() != ']') throw std::runtime_error("line " + std::to_string(line) + ": list without ']'");
            std::vector<double> list;
            std::string inner = trim(val.substr(1, val.size() - 2));
            // "[]" is a valid, empty list. "[1, 2]" is split at the comma into "1" and " 2", and
            // each item is trimmed before it is read.
            if (!inner.empty()) {
                std::stringstream ls(inner);
                std::string item;
                while (std::getline(ls, item, ',')) list.push_back(parseNumber(trim(item), line));
            }
            out[key] = std::move(list);
        } else {
            out[key] = parseNumber(val, line);
        }
    }
    // A file of no bytes counts as an empty store, not as a damaged one.
    if (!text.empty() && !ended) throw std::runtime_error("the file is cut short (no end mark)");
    return out;
}

StoreLabel StoreLabel::progress() {
    return {"saved progress", "the game starts from the beginning", "progress is"};
}

// These phrases only fill the log sentences: what is affected, what happens instead, and what is
// not being saved. They have no effect on where or how a store is kept.
StoreLabel StoreLabel::forName(const std::string& name) {
    if (name == "tobrenna-settings")
        return {"the sound settings store", "the sound settings start as they are at first", "the sound settings are"};
    if (name == "tobrenna-games")
        return {"the games store", "its achievements and best scores start empty",
                "achievements and best scores are"};
    if (name == "tobrenna-") return progress();
    return {"the store \"" + name + "\"", "it starts empty", "what it holds is"};
}

FileStore::FileStore(std::string path, std::function<void(const std::string&)> log, StoreLabel label)
    : path_(std::move(path)), log_(std::move(log)), label_(std::move(label)) {
    load();
}

// Three outcomes leave the store empty: a missing file, which the first flush creates; a refused
// one, which blocks writing; and a damaged one, which goes to setAside().
void FileStore::load() {
    const FileRead file = readSmallFile(path_, kMaxFileBytes);
    if (file.outcome == FileRead::Outcome::Missing) return;
    if (file.outcome == FileRead::Outcome::Refused) {
        // Not damage: the file may be fine and only out of reach, so it is neither set aside nor replaced.
        blocked_ = label_.what + " " + path_ + " is not read (" + file.why + "); " + label_.instead +
                   " and that file is left as it is";
        if (log_) log_(blocked_);
        return;
    }
    // Left in place, the mark would stand before the '#' of the header, which would then be taken
    // for a key line without '=' and make the file look damaged.
    std::string_view text = file.text;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors add
    try {
        if (!isValidUtf8(text)) throw std::runtime_error("it is not UTF-8 text");
        if (text.find('\0') != std::string_view::npos) throw std::runtime_error("it holds a NUL byte");
        values_ = parse(std::string(text));
    } catch (const std::exception& e) {
        values_.clear();
        setAside(e.what());
    }
}

// After a successful rename blocked_ stays empty, so the next flush writes a new file at path_. If
// the rename fails, blocked_ is set and flush() reports it instead of writing.
void FileStore::setAside(const std::string& problem) {
    std::error_code ec;
    const std::string aside = freeAsideName();
    fs::rename(path_, aside, ec);
    if (!ec) {
        if (log_)
            log_(label_.what + " " + path_ + " is damaged (" + problem + "); set aside as " + aside + "; " +
                 label_.instead);
        return;
    }
    // The damaged file stays where it is; writing the new game over it would destroy it.
    blocked_ = label_.what + " " + path_ + " is damaged (" + problem + ") and could not be set aside (" +
               ec.message() + "); " + label_.instead + " and the damaged file is left in place";
    if (log_) log_(blocked_);
}

// Renaming onto an existing file could replace it, so a free name is sought: with stamp 100,
// ".damaged-100", then ".damaged-100-1", then ".damaged-100-2". Looking at the link itself makes a
// dangling link count as taken.
std::string FileStore::freeAsideName() const {
    std::error_code ec;
    const std::string stamp = std::to_string(std::time(nullptr));
    std::string aside = path_ + ".damaged-" + stamp;
    for (int i = 1; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = path_ + ".damaged-" + stamp + "-" + std::to_string(i);
    return aside;
}

// Copies the bytes on disk, not the values in memory, so uncommitted or unwritten changes are not
// in it. An empty result means no copy was made; only a failed write is logged.
std::string FileStore::keepCopy() {
    const FileRead file = readSmallFile(path_, kMaxFileBytes);
    if (file.outcome != FileRead::Outcome::Read) return {};
    const std::string copy = freeAsideName();
    std::string why;
    if (!writeFileReplacing(copy, file.text, &why)) {
        if (log_) log_("a copy of " + label_.what + " could not be kept: " + why);
        return {};
    }
    return copy;
}

std::optional<StoreValue> FileStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Changes memory only and does not mark the store dirty: without a commit() afterwards, a flush
// may find nothing to do.
void FileStore::set(const std::string& key, StoreValue value) { values_[key] = std::move(value); }

void FileStore::commit() {
    dirty_ = true;
    retryDue_ = true;  // new progress: worth a try even on a disk that failed a moment ago
    // Runs before the write, with the store already dirty. When commits are grouped, saving waits
    // for a later flush.
    if (onCommit) onCommit();
    if (!groupCommits) flush();
}

// failing_ marks a run of failures so that each run is reported once: three failed flushes give
// one message, the next success logs that writing works again, and a later failure is reported
// afresh.
void FileStore::flush() {
    if (!dirty_) return;
    std::string why;
    // dirty_ stays set here, so each flush comes back to this point, but only the first reports
    // it.
    if (!blocked_.empty()) {
        why = blocked_;
    } else if (writeFile(path_, serialize(values_), &why)) {
        // Written: the store is clean only now, so a failed write is tried again at the next flush.
        dirty_ = false;
        if (failing_ && log_) log_(label_.what + " is written again to " + path_);
        failing_ = false;
        return;
    } else {
        why = label_.what + " could not be written to " + path_ + " (" + why + ")";
    }
    if (failing_) return;
    failing_ = true;
    if (log_) log_(why + "; " + label_.keeps + " not being saved");
    if (onNotSaving) onNotSaving(why);
}

void FileStore::flushAfterEvent(double nowMs) {
    if (!dirty_) return;
    // After a failure at 1000 ms the next try waits until 1000 + kRetryEvery, unless a commit came
    // in between. nowMs must therefore come from the same clock on each call.
    if (failing_ && !retryDue_ && nowMs - lastTryMs_ < kRetryEvery.count()) return;
    // Cleared before the try, so one commit earns one early retry and not one after every event.
    retryDue_ = false;
    lastTryMs_ = nowMs;
    flush();
}

// The same name gives the same object, so two users of a store see each other's changes instead of
// overwriting them with their own copies.
std::shared_ptr<KeyValueStore> FileStoreProvider::open(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second;
    if (!validStoreName(name)) throw std::invalid_argument("store name \"" + name + "\" is not a plain file name");
    auto store =
        std::make_shared<FileStore>((fs::path(dir_) / (name + ".store")).string(), log_, StoreLabel::forName(name));
    // The provider's callback is looked up when a commit happens, so it may be set after the store
    // is opened. The lambda holds a plain pointer to the provider, which must outlive any commit
    // on the store. Loading is already over by now, so its problems reach only the log.
    store->onCommit = [this] {
        if (onCommit) onCommit();
    };
    store->onNotSaving = [this](const std::string& why) {
        if (onNotSaving) onNotSaving(why);
    };
    open_[name] = store;
    return store;
}

// Goes straight to flush(), so a store that is failing is tried now, without the wait between
// retries.
void FileStoreProvider::flushAll() {
    for (auto& [n, s] : open_) s->flush();
}

void FileStoreProvider::flushAfterEvent(double nowMs) {
    for (auto& [n, s] : open_) s->flushAfterEvent(nowMs);
}

void FileStoreProvider::retryNext() {
    for (auto& [n, s] : open_) s->retryNext();
}

std::string FileStoreProvider::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted, as the XDG rules ask; a relative one is ignored and HOME
    // is used. With HOME unset or empty the result is ./.local/share/tobrenna, under the working
    // directory.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "tobrenna").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "tobrenna").string();
}

}  // namespace tob
