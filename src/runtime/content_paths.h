#pragma once
// Where the game's content files are found: a list of folders searched in order,
// each holding screens, the catalogue, pictures, sounds and fonts.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace rt {

struct ContentPaths {
    std::vector<std::string> roots;  // searched in order
    // Another form of the same file, looked for when a root lacks the one asked for:
    // the browser's content carries pictures as WebP and sounds as Ogg Vorbis.
    std::vector<std::pair<std::string, std::string>> sameFileAs = {{".png", ".webp"}, {".wav", ".ogg"}};

    // Full path of a content file (or of its other form), or empty when no root has it.
    std::string find(const std::string& relative) const {
        if (std::string p = findExactly(relative); !p.empty()) return p;
        for (const auto& [extension, other] : sameFileAs) {
            if (relative.size() <= extension.size() ||
                relative.compare(relative.size() - extension.size(), extension.size(), extension) != 0)
                continue;
            if (std::string p = findExactly(relative.substr(0, relative.size() - extension.size()) + other); !p.empty())
                return p;
        }
        return {};
    }

private:
    std::string findExactly(const std::string& relative) const {
        for (const auto& r : roots) {
            std::filesystem::path p = std::filesystem::path(r) / relative;
            std::error_code ec;
            if (std::filesystem::exists(p, ec)) return p.string();
        }
        return {};
    }
};

}  // namespace rt
