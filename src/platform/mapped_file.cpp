/*
 * Maps a regular file read-only and steers through madvise which of its pages occupy memory. open
 * checks the file before mapping it and hands out a shared object whose destructor unmaps it, so
 * pointers from data() last only as long as that object. release rounds its range inward to page
 * bounds and prefetch rounds outward. In a build without mapping, open fails and the rest does
 * nothing.
 */
#include "platform/mapped_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define TOB_MAPS_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#endif

namespace tob {

#ifdef TOB_MAPS_FILES

namespace {
std::size_t pageSize() {
    static const std::size_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? std::size_t(n) : std::size_t(4096);
    }();
    return size;
}
}  // namespace

std::shared_ptr<const MappedFile> MappedFile::open(const std::string& path, std::string& error) {
    // (non-blocking, so that a FIFO at the path is refused below instead of waited on)
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open file (") + std::strerror(errno) + ")";
        return nullptr;
    }
    struct stat st {};
    // A length of zero cannot be mapped, so an empty file is turned away before mmap.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        error = st.st_size <= 0 ? "file is empty" : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    const auto size = std::size_t(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (p == MAP_FAILED) {
        error = std::string("cannot map file (") + std::strerror(errno) + ")";
        return nullptr;
    }
#ifdef MADV_NOHUGEPAGE
    // Pages one by one: a large page would bring two megabytes in for a touch.
    madvise(p, size, MADV_NOHUGEPAGE);
#endif
    // The constructor is private, which rules out make_shared here.
    return std::shared_ptr<const MappedFile>(new MappedFile(static_cast<const unsigned char*>(p), size));
}

MappedFile::~MappedFile() { munmap(const_cast<unsigned char*>(data_), size_); }

// Rounding inward spares bytes outside the range that share a page with it. With 4096-byte pages
// and a 20000-byte file, release(5000, 13000) drops only 8192 to 12288.
void MappedFile::release(std::size_t from, std::size_t to) const {
    to = std::min(to, size_);
    const std::size_t page = pageSize();
    from = (from + page - 1) / page * page;
    // The last page of the file counts as whole: nothing else lives in it.
    if (to != size_) to = to / page * page;
    if (from >= to) return;
    madvise(const_cast<unsigned char*>(data_) + from, to - from, MADV_DONTNEED);
}

void MappedFile::prefetch(std::size_t from, std::size_t to) const {
    to = std::min(to, size_);
    const std::size_t page = pageSize();
    // madvise wants a page-aligned start, and reading a little too much does no harm: 5000 becomes
    // 4096 with 4096-byte pages.
    from = from / page * page;
    if (from >= to) return;
    madvise(const_cast<unsigned char*>(data_) + from, to - from, MADV_WILLNEED);
}

std::size_t MappedFile::residentBytes() const {
#ifdef __linux__
    // The mapping's own entry in the process's map, found by its first address.
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(data_)));
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool ours = false;
    while (std::getline(maps, line)) {
        // A leading hex digit alone does not mark an entry's first line, since a field such as
        // "AnonHugePages:" has one too. The dash, and a colon only after the first space, tell
        // them apart.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') != std::string::npos && line.find(':') > line.find(' '))
            ours = line.rfind(start, 0) == 0;
        else if (ours && line.rfind("Rss:", 0) == 0)
            return std::size_t(std::strtoull(line.c_str() + 4, nullptr, 10)) * 1024;
    }
#endif
    return 0;
}

#else

std::shared_ptr<const MappedFile> MappedFile::open(const std::string&, std::string& error) {
    error = "files are not mapped on this system";
    return nullptr;
}

MappedFile::~MappedFile() = default;
void MappedFile::release(std::size_t, std::size_t) const {}
void MappedFile::prefetch(std::size_t, std::size_t) const {}
std::size_t MappedFile::residentBytes() const { return 0; }

#endif

}  // namespace tob
