#include "file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tob {

namespace fs = std::filesystem;

namespace {

std::string formatNumber(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (v == std::floor(v) && std::abs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

double parseNumber(const std::string& s, int line) {
    if (s == "nan") return std::nan("");
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE)
        throw std::runtime_error("line " + std::to_string(line) + ": \"" + s + "\" is not a number");
    return v;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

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
            out += formatNumber(*d);
        } else {
            const auto& list = std::get<std::vector<double>>(v);
            out += "[";
            for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + formatNumber(list[i]);
            out += "]";
        }
        out += "\n";
    }
    out += "# end\n";
    return out;
}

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
        if (s.empty() || s[0] == '#') continue;
        if (ended) throw std::runtime_error("line " + std::to_string(line) + ": text after the end mark");
        size_t eq = s.find('=');
        if (eq == std::string::npos) throw std::runtime_error("line " + std::to_string(line) + ": no '='");
        std::string key = trim(s.substr(0, eq)), val = trim(s.substr(eq + 1));
        if (key.empty()) throw std::runtime_error("line " + std::to_string(line) + ": empty key");
        if (!val.empty() && val.front() == '[') {
            if (val.back() != ']') throw std::runtime_error("line " + std::to_string(line) + ": list without ']'");
            std::vector<double> list;
            std::string inner = trim(val.substr(1, val.size() - 2));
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
    if (!text.empty() && !ended) throw std::runtime_error("the file is cut short (no end mark)");
    return out;
}

FileStore::FileStore(std::string path, std::function<void(const std::string&)> log)
    : path_(std::move(path)), log_(std::move(log)) {
    load();
}

void FileStore::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    try {
        if (!in) throw std::runtime_error("it cannot be read");
        values_ = parse(ss.str());
    } catch (const std::exception& e) {
        values_.clear();
        std::string aside = path_ + ".damaged-" + std::to_string(std::time(nullptr));
        for (int i = 1; fs::exists(aside, ec); ++i)
            aside = path_ + ".damaged-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(i);
        fs::rename(path_, aside, ec);
        if (log_)
            log_("saved progress " + path_ + " is damaged (" + e.what() + "); set aside as " + aside +
                 " and starting empty");
    }
}

std::optional<StoreValue> FileStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FileStore::set(const std::string& key, StoreValue value) { values_[key] = std::move(value); }

void FileStore::commit() {
    dirty_ = true;
    if (onCommit) onCommit();
    if (!groupCommits) flush();
}

void FileStore::flush() {
    if (!dirty_) return;
    dirty_ = false;
    const std::string data = serialize(values_);
    const fs::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path_ + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (ok && target.has_parent_path()) {
        int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    if (!ok && log_) log_("saved progress could not be written to " + path_ + ": " + std::strerror(errno));
}

std::shared_ptr<KeyValueStore> FileStoreProvider::open(const std::string& name) {
    auto it = open_.find(name);
    if (it != open_.end()) return it->second;
    if (!validStoreName(name)) throw std::invalid_argument("store name \"" + name + "\" is not a plain file name");
    auto store = std::make_shared<FileStore>((fs::path(dir_) / (name + ".store")).string(), log_);
    store->onCommit = [this] {
        if (onCommit) onCommit();
    };
    open_[name] = store;
    return store;
}

void FileStoreProvider::flushAll() {
    for (auto& [n, s] : open_) s->flush();
}

std::string FileStoreProvider::defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return (fs::path(xdg) / "tobrenna").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "tobrenna").string();
}

}  // namespace tob
