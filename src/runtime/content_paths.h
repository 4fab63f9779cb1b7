#pragma once
// Where the game's content files are found: a list of folders searched in order,
// each holding screens, the catalogue, pictures, sounds and fonts.
#include <filesystem>
#include <string>
#include <vector>

namespace rt {

struct ContentPaths {
    std::vector<std::string> roots;  // searched in order

    // Full path of a content file, or empty when no root has it.
    std::string find(const std::string& relative) const {
        for (const auto& r : roots) {
            std::filesystem::path p = std::filesystem::path(r) / relative;
            std::error_code ec;
            if (std::filesystem::exists(p, ec)) return p.string();
        }
        return {};
    }
};

}  // namespace rt
