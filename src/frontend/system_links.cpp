/*
 * Starts a separate program for an accepted web address and keeps the process ids of the children
 * it started. Opening, counting and destruction each reap first, so finished children do not pile
 * up as zombies and the list holds only those not yet collected.
 */
#include "frontend/system_links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tob {

SystemLinkOpener::SystemLinkOpener(DebugLog& log, std::string program) : log_(log), program_(std::move(program)) {}

SystemLinkOpener::~SystemLinkOpener() { reap(); }

void SystemLinkOpener::reap() {
    // Only our own children are waited for, so nobody else's exit status is taken.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       // WNOHANG yields 0 for a child still running, which stays
                                       // listed. ECHILD means nothing is left to wait for, so that
                                       // entry goes too.
                                       const pid_t r = waitpid(pid, &status, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    children_.end());
}

size_t SystemLinkOpener::running() {
    reap();
    return children_.size();
}

void SystemLinkOpener::open(const std::string& url, const std::string&) {
    reap();
    if (!isWebAddress(url)) {
        log_.write("link refused: " + url);
        return;
    }
    std::string program = program_, address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so strerror gets rc rather than errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.write("link not opened: " + program_ + " cannot be started (" + std::strerror(rc) + "): " + url);
        return;
    }
    children_.push_back(pid);
}

}  // namespace tob
