#pragma once
// Opening web addresses in the desktop's browser through xdg-open.
#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/lifecycle.h"
#include "platform/links.h"

namespace tob {

class SystemLinkOpener : public LinkOpener {
public:
    explicit SystemLinkOpener(DebugLog& log, std::string program = "xdg-open");
    ~SystemLinkOpener() override;
    // Starts the opener with the address as its one argument (no shell in between).
    void open(const std::string& url, const std::string& window) override;
    // Openers started and not yet finished.
    size_t running();

private:
    void reap();
    DebugLog& log_;
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace tob
