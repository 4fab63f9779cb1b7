/*
 * Compares content folders with the manifest.txt in each and throws ContentFolderError at the
 * first mismatch. A manifest line holds either a size and a path or a dash and a path; blank lines
 * and those starting with # are skipped. Only sizes are compared, so a changed file of the same
 * length passes.
 */
#include "app/content_check.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tob {

namespace fs = std::filesystem;

namespace {

void checkSystemFile(const fs::path& file) {
    std::error_code ec;
    // file_size follows symbolic links, so a link whose target is gone fails here just as an
    // absent file does.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec) {
        if (size > 0) return;
        throw ContentFolderError(file.string() + " is empty");
    }
    // This succeeds only if the path itself is a link, which separates a dangling link from a file
    // that is not there at all.
    const fs::path target = fs::read_symlink(file, ec);
    if (!ec) throw ContentFolderError(file.string() + " is missing: it links to " + target.string() + ", which is not there");
    throw ContentFolderError(file.string() + " is missing");
}

void checkFolder(const fs::path& root, const fs::path& manifest) {
    std::ifstream in(manifest);
    if (!in) throw ContentFolderError(manifest.string() + " cannot be read");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // "- FILE": a file of the system's (an installed game's fonts link to Debian's
        // font packages), of whatever size its package gives it, but there and not empty.
        if (line.size() > 2 && line[0] == '-' && line[1] == ' ') {
            checkSystemFile(root / line.substr(2));
            continue;
        }
        const size_t space = line.find(' ');
        std::uintmax_t expected = 0;
        size_t digits = 0;
        // Stopping at 19 digits keeps the sum within 64 bits. With a twentieth digit the space no
        // longer follows the digits read, so the line is refused below.
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9' && digits < 19)
            expected = expected * 10 + static_cast<std::uintmax_t>(line[digits++] - '0');
        // For "1520 screens/a.json" both digits and space are 4. A line with no size, no space or
        // no name fails one of the three tests.
        if (digits == 0 || space != digits || space + 1 >= line.size())
            throw ContentFolderError(manifest.string() + " is damaged at line " + std::to_string(number));
        const fs::path file = root / line.substr(space + 1);
        std::error_code ec;
        // A folder in the file's place would make file_size fail and be reported as missing, so
        // its kind is looked at first.
        const fs::file_status status = fs::status(file, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            throw ContentFolderError(file.string() + " is damaged: it is not a file");
        const std::uintmax_t size = fs::file_size(file, ec);
        if (ec) throw ContentFolderError(file.string() + " is missing");
        if (size != expected)
            throw ContentFolderError(file.string() + " is damaged: " + std::to_string(size) + " bytes instead of " +
                                     std::to_string(expected));
    }
}

}  // namespace

void checkContentFolders(const rt::ContentPaths& paths) {
    bool found = false;
    std::string looked;
    for (const auto& root : paths.roots) {
        const fs::path manifest = fs::path(root) / "manifest.txt";
        std::error_code ec;
        if (!fs::is_regular_file(manifest, ec)) {
            // A root without a manifest is no error by itself; it is only remembered for the
            // message in case no root has one.
            looked += (looked.empty() ? "" : ", ") + root;
            continue;
        }
        checkFolder(root, manifest);
        found = true;
    }
    if (!found) throw ContentFolderError("no content folder found (looked for manifest.txt in " + looked + ")");
}

}  // namespace tob
