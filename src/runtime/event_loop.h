#pragma once
// The one event loop: one-shot timeouts, repeating timers and the display frames,
// all ordered by due time and, at the same time, by the order they were scheduled.
// The loop never reads a clock itself: the app advances it to real time, tests and
// the scripted driver advance it by hand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <set>
#include <vector>

#include "duration.h"

namespace rt {

class EventLoop {
public:
    using Task = std::function<void()>;

    double now() const { return now_; }
    // Runs fn once, delay from now. Timeouts are never cancelled.
    void setTimeout(Duration delay, Task fn);
    // Runs everything due up to time t (in ms), in order, moving now() along.
    void runUntil(double t);
    void advance(Duration span) { runUntil(now_ + span.count()); }
    // Called after every handled event (a task, a tap, a key): where grouped work such as
    // store commits is finished.
    void addAfterEventHook(Task fn) { afterEvent_.push_back(std::move(fn)); }
    void afterEvent();
    double nextDue() const;                               // infinity when nothing is scheduled
    std::uint64_t tasksRun() const { return tasksRun_; }  // every task run so far
    bool stopped() const { return stopped_; }
    void stopAll() { stopped_ = true; }

    // Schedules at an absolute time; used by timers and frames. Owners guard what they
    // schedule with an OwnerToken to keep it from running late; the number returned lets
    // the display frames take back the one they armed when they rest, so that a resting
    // window's loop is not woken for it.
    std::uint64_t scheduleAt(double t, Task fn);
    // What is taken back never runs, counts as no task and is never the next due.
    void cancel(std::uint64_t scheduled);

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        Task fn;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    // Drops the taken-back entries from the front of the queue.
    void dropCancelled();
    std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
    std::set<std::uint64_t> cancelled_;  // taken back, still in the queue
    std::uint64_t seq_ = 0;
    double now_ = 0;
    bool stopped_ = false;
    std::uint64_t tasksRun_ = 0;
    std::vector<Task> afterEvent_;
};

// Held by an object whose work the loop runs later: work guarded by the token does
// nothing once the token, and so its owner, is gone, or once the owner cancels what it
// has pending. The one way the game's objects keep their late work from running, and
// the way what an owner hands out learns that the owner is gone (watch()).
class OwnerToken {
public:
    // Tells whether the token is still there and has not cancelled since the watch began.
    class Watch {
    public:
        bool alive() const { return !alive_.expired(); }

    private:
        friend class OwnerToken;
        explicit Watch(std::weak_ptr<const int> alive) : alive_(std::move(alive)) {}
        std::weak_ptr<const int> alive_;
    };

    OwnerToken() = default;
    OwnerToken(const OwnerToken&) = delete;
    OwnerToken& operator=(const OwnerToken&) = delete;
    // fn, made to do nothing once this token is destroyed or cancelPending() is called.
    EventLoop::Task guard(EventLoop::Task fn) const {
        return [alive = std::weak_ptr<const int>(alive_), fn = std::move(fn)] {
            if (alive.lock()) fn();
        };
    }
    Watch watch() const { return Watch(alive_); }
    // Everything guarded so far does nothing (and every watch so far sees the owner gone);
    // what is guarded from now on runs as usual.
    void cancelPending() { alive_ = std::make_shared<const int>(0); }

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// A repeating timer. The first tick comes one period after start; starting a running
// timer changes nothing; a stopped timer keeps nothing pending.
class RepeatingTimer {
public:
    RepeatingTimer(EventLoop& loop, Duration period);
    ~RepeatingTimer();
    void start();
    void stop();
    bool running() const { return running_; }
    Duration period() const { return period_; }
    std::function<void()> onTick;

private:
    void arm();
    EventLoop& loop_;
    Duration period_;
    bool running_ = false;
    OwnerToken pending_;  // the next tick, cancelled when the timer stops
};

// The rate of the game's display frames.
inline constexpr int kDisplayFps = 60;

// Display frames at a fixed rate, frame k at k * (1000 / fps) ms.
class FrameClock {
public:
    FrameClock(EventLoop& loop, int fps, std::function<void()> onFrame);
    ~FrameClock();
    int fps() const { return fps_; }
    std::uint64_t frames() const { return count_; }

    // A window whose frames would change nothing lets them rest: nothing is scheduled
    // (the frame armed is taken back) until wake(), which goes on at the next frame from
    // now (skipping those missed).
    // The virtual clock never rests its frames.
    void rest();
    void wake();
    // Wakes for a moment planned at the rest: the frame due last by t (the loop's time,
    // which the loop has not reached yet) still runs, as soon as the loop gets there,
    // instead of the one after it.
    void wakeWithFrameDueBy(double t);
    bool resting() const { return resting_; }

private:
    void arm();
    EventLoop& loop_;
    int fps_;
    std::function<void()> onFrame_;
    std::uint64_t count_ = 0;
    bool resting_ = false;
    OwnerToken owner_;         // the next frame, cancelled when the frames rest
    std::uint64_t armed_ = 0;  // the loop's entry for the next frame, taken back too
};

}  // namespace rt
