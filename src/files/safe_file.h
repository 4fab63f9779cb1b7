#pragma once
// Reading and writing the game's own small files without trusting what is on disk:
// reads never block and never take more than a cap, writes never follow a link that
// someone left at the temporary name and never leave a half-written file behind.
#include <cstddef>
#include <functional>
#include <string>

namespace tob {

struct FileRead {
    enum class Outcome { Missing, Read, Refused };
    Outcome outcome = Outcome::Missing;
    std::string text;  // when Read
    std::string why;   // when Refused: what is wrong with the file, for a message
};

// Reads a regular file of at most maxBytes. A folder, FIFO, device, socket, a file that
// cannot be opened or read, or one larger than maxBytes is refused without reading it.
FileRead readSmallFile(const std::string& path, std::size_t maxBytes);

// Why path is not a regular file that can be opened for reading (opened without blocking, so a FIFO there cannot hold
// the game up), or empty when it is; for files a library opens by name itself (fonts).
std::string whyNotAReadableFile(const std::string& path);

// Writes data to path (making its folder when there is none) through a fresh temporary file beside it (created
// exclusively, not through a link), synced and renamed over the old file, then syncs the folder. Returns false with
// *why set when any step fails; the old file is then left as it was. Only a file is replaced: a folder, FIFO,
// device or socket at path (or where a link there leads) is refused and left as it is.
bool writeFileReplacing(const std::string& path, const std::string& data, std::string* why);
// How the temporary file beside the target is named.
enum class Temporary {
    Fixed,   // path + ".new": the game's own files, where one left by a crash is the game's to remove (a file or a
             // link there is removed; anything else is left alone and a fresh name is used instead)
    Unique,  // path + ".new-" + a fresh suffix: a path the user chose, beside which nothing is removed
};
// The same, into an existing folder, with the content written by write into the temporary file's descriptor
// (which it must leave open); write returns false when it could not write it all.
bool writeFileReplacingWith(const std::string& path, const std::function<bool(int fd)>& write, std::string* why,
                            Temporary temporary = Temporary::Fixed);

}  // namespace tob
