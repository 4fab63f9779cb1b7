/*
 * Builds the list of content folders from the path of the running executable, falling back to the
 * working directory when that path cannot be read.
 */
#include "platform/content_location.h"

#include <system_error>

namespace tob {

namespace fs = std::filesystem;

#ifndef TOBRENNA_INSTALLED_CONTENT
#define TOBRENNA_INSTALLED_CONTENT "../share/tobrenna"
#endif

fs::path executableDir() {
    std::error_code ec;
    // Linux names the running executable here; elsewhere (the browser) it is absent.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

rt::ContentPaths contentBesideExecutable() {
    rt::ContentPaths paths;
    const fs::path dir = executableDir();
    if (dir.empty()) {
        paths.roots.push_back("content");
        return paths;
    }
    paths.roots.push_back((dir / "content").string());
    // Normalizing works on the text alone, so the folder need not exist: /opt/game/bin with the
    // default path gives /opt/game/share/tobrenna.
    paths.roots.push_back((dir / TOBRENNA_INSTALLED_CONTENT).lexically_normal().string());
    return paths;
}

}  // namespace tob
