#include "platform/content_location.h"

#include <system_error>

namespace tob {

namespace fs = std::filesystem;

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
    paths.roots.push_back((dir.parent_path() / "share" / "tobrenna").lexically_normal().string());
    return paths;
}

}  // namespace tob
