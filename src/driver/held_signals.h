#pragma once
// The signals that end a scripted run from outside (Ctrl-C, a closed terminal, kill, a
// reader of its output that went away) are held while it runs: the run stops after the
// line it is on, so that what it saved is written and its scratch folder removed, and the
// signal then ends the process as it would have.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tob {

class HeldSignals {
public:
    HeldSignals() {
        caught_ = 0;
        nothing_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        struct sigaction held {};
        held.sa_handler = &HeldSignals::hold;
        sigemptyset(&held.sa_mask);
        held.sa_flags = 0;  // no restart: a read waiting for the next line returns
        for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &held, &old_[i]);
    }
    ~HeldSignals() {
        for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
        if (nothing_ >= 0) ::close(nothing_);
        nothing_ = -1;
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    static bool stopRequested() { return caught_ != 0; }
    // After the run has cleaned up: a signal that came ends the process now, as it would have.
    void passOn() {
        const int sig = caught_;
        if (!sig) return;
        for (int i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }

private:
    static void hold(int sig) {
        if (!caught_) caught_ = sig;
        // A script read from standard input ends here: a read waiting for its next line, or
        // about to, meets the end of the input instead.
        if (nothing_ >= 0) ::dup2(nothing_, STDIN_FILENO);
    }
    static constexpr int kCount = 4;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
    static inline volatile sig_atomic_t caught_ = 0;
    static inline int nothing_ = -1;  // /dev/null, open for the handler
    struct sigaction old_[kCount] {};
};

}  // namespace tob
