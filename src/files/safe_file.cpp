#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace tob {

namespace fs = std::filesystem;

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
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

}  // namespace

FileRead readSmallFile(const std::string& path, std::size_t maxBytes) {
    FileRead r;
    // Non-blocking, so that a FIFO put at the path cannot hold the game up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return r;
        r.outcome = FileRead::Outcome::Refused;
        r.why = std::string("it cannot be opened: ") + std::strerror(errno);
        return r;
    }
    struct stat st {};
    r.outcome = FileRead::Outcome::Refused;
    if (::fstat(fd, &st) != 0) {
        r.why = std::string("it cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.why = "it is " + kindOf(st.st_mode) + ", not a file";
    } else if (std::size_t(st.st_size) > maxBytes) {
        r.why = "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                " such a file can hold";
    } else {
        // Room for the file as it is and a byte more, growing up to one byte past the cap in
        // case the file grows while it is read.
        std::string text(std::size_t(st.st_size) + 1, '\0');
        size_t got = 0;
        bool failed = false;
        while (true) {
            if (got == text.size()) {
                if (text.size() > maxBytes) break;
                text.resize(std::min(maxBytes + 1, text.size() * 2));
            }
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.why = std::string("it cannot be read: ") + std::strerror(errno);
                failed = true;
                break;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        if (!failed && got > maxBytes) {
            r.why = "it grew beyond " + std::to_string(maxBytes) + " bytes while it was read";
        } else if (!failed) {
            text.resize(got);
            r.text = std::move(text);
            r.outcome = FileRead::Outcome::Read;
        }
    }
    ::close(fd);
    return r;
}

std::string whyNotAReadableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::string("it cannot be opened: ") + std::strerror(errno);
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0)
        why = std::string("it cannot be examined: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "it is " + kindOf(st.st_mode) + ", not a file";
    ::close(fd);
    return why;
}

bool writeFileReplacing(const std::string& path, const std::string& data, std::string* why) {
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    return writeFileReplacingWith(
        path, [&data](int fd) { return writeAll(fd, data); }, why);
}

bool writeFileReplacingWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* why,
                            Temporary temporary) {
    auto fail = [why](const std::string& step) {
        if (why) *why = step + ": " + std::strerror(errno);
        return false;
    };
    const fs::path target(path);
    // Only a file is ever replaced: a device, a FIFO, a folder or a socket at the path (or at
    // the end of a link there) stays what it is.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (why) *why = path + " is " + kindOf(existing.st_mode) + ", not a file, and is left as it is";
        return false;
    }
    const auto create = [](const std::string& name) {
        return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    };
    std::string tmp = path + ".new";
    int fd = -1;
    bool unique = temporary == Temporary::Unique;
    if (!unique) {
        // A stale temporary file of ours (or a link someone put there) is removed, never followed.
        // Anything else there (a folder, a FIFO, a device) is not ours: it stays, and the write
        // goes through a name of its own instead.
        struct stat st {};
        if (::lstat(tmp.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            unique = true;
        } else if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) {
            unique = true;
        } else {
            fd = create(tmp);
            if (fd < 0 && errno == EEXIST) unique = true;  // put there in between
        }
    }
    if (unique) {
        // A name nothing holds yet: whatever is beside the target stays as it is.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".new-%08x", unsigned(random()));
            tmp = path + suffix;
            fd = create(tmp);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) return fail(tmp + " cannot be created");
    if (!write(fd) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return fail(tmp + " cannot be written");
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail(tmp + " cannot be written");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail(tmp + " cannot be renamed to " + path);
    }
    if (target.has_parent_path()) {
        int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

}  // namespace tob
