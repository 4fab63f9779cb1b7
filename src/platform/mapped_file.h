#pragma once
// A file's bytes mapped read-only into memory. Its pages are read from the file when
// first touched, and can be handed back: the next touch reads them again. A large
// sound played from its file this way holds only the stretch that is playing.
#include <cstddef>
#include <memory>
#include <string>

namespace tob {

class MappedFile {
public:
    // The whole file, or nullptr with the reason in error (missing, empty, or no
    // mapping of files on this system: the caller reads the file instead).
    static std::shared_ptr<const MappedFile> open(const std::string& path, std::string& error);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    // The whole pages within [from, to) leave memory until touched again.
    void release(std::size_t from, std::size_t to) const;
    // The bytes [from, to) will be wanted soon: they are read ahead without waiting.
    void prefetch(std::size_t from, std::size_t to) const;
    // How many of its bytes are in this process's memory now (Linux tells; elsewhere 0).
    std::size_t residentBytes() const;

private:
    MappedFile(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    const unsigned char* data_;
    std::size_t size_;
};

}  // namespace tob
