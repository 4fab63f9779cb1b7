/*
 * Runs tasks by due time on a clock that moves only as runUntil() works through the queue.
 * Scheduling returns a sequence number that cancel() takes. RepeatingTimer and FrameClock are
 * built on scheduleAt(): each firing schedules the next before calling its handler, so the handler
 * can stop or rest it.
 */
#include "event_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace rt {

void EventLoop::setTimeout(Duration delay, Task fn) {
    const double ms = delay.count();
    scheduleAt(now_ + (ms < 0 ? 0 : ms), std::move(fn));
}

std::uint64_t EventLoop::scheduleAt(double t, Task fn) {
    queue_.push({t, seq_, std::move(fn)});
    return seq_++;
}

void EventLoop::cancel(std::uint64_t scheduled) {
    // A number not handed out yet would stay in the set and drop a later task.
    if (scheduled >= seq_) return;
    cancelled_.insert(scheduled);
    dropCancelled();
}

// Only the top can be popped, so a cancelled entry deeper down waits until it surfaces; nextDue()
// then never reports a cancelled task.
void EventLoop::dropCancelled() {
    while (!queue_.empty() && !cancelled_.empty() && cancelled_.erase(queue_.top().seq) > 0) queue_.pop();
}

double EventLoop::nextDue() const {
    return queue_.empty() ? std::numeric_limits<double>::infinity() : queue_.top().due;
}

void EventLoop::afterEvent() {
    for (auto& fn : afterEvent_) fn();
}

void EventLoop::runUntil(double t) {
    while (!stopped_ && !queue_.empty() && queue_.top().due <= t) {
        // Moved out rather than copied (a copy of its task allocates); the due time and order,
        // all the queue compares, stay in place for the pop.
        Entry e = std::move(const_cast<Entry&>(queue_.top()));
        queue_.pop();
        dropCancelled();
        // An overdue task runs at the current time; the clock never goes back.
        if (e.due > now_) now_ = e.due;
        ++tasksRun_;
        e.fn();
        afterEvent();
    }
    if (!stopped_ && t > now_) now_ = t;
}

RepeatingTimer::RepeatingTimer(EventLoop& loop, Duration period) : loop_(loop), period_(period) {}

RepeatingTimer::~RepeatingTimer() = default;

void RepeatingTimer::start() {
    if (running_) return;
    running_ = true;
    arm();
}

void RepeatingTimer::stop() {
    if (!running_) return;
    running_ = false;
    pending_.cancelPending();
}

void RepeatingTimer::arm() {
    loop_.scheduleAt(loop_.now() + period_.count(), pending_.guard([this] {
        if (!running_) return;
        arm();  // the next period is counted from this tick
        if (onTick) {
            // Called through a copy, so the handler may replace onTick while it runs.
            auto fn = onTick;
            fn();
        }
    }));
}

FrameClock::FrameClock(EventLoop& loop, int fps, std::function<void()> onFrame)
    : loop_(loop), fps_(fps), onFrame_(std::move(onFrame)) {
    arm();
}

FrameClock::~FrameClock() = default;

void FrameClock::rest() {
    if (resting_) return;
    resting_ = true;
    owner_.cancelPending();
    loop_.cancel(armed_);
}

void FrameClock::wake() {
    if (!resting_) return;
    resting_ = false;
    // Frames missed while resting are skipped: at 25 fps, waking at 1010 ms gives 25, so frame 26
    // comes next, at 1040 ms.
    const auto passed = std::uint64_t(std::floor(loop_.now() * fps_ / 1000.0));
    if (passed > count_) count_ = passed;
    arm();
}

void FrameClock::wakeWithFrameDueBy(double t) {
    if (!resting_) return;
    // The last frame due by t, found with the same sum arm() schedules by.
    const auto at = [this](std::uint64_t frame) { return double(frame) * 1000.0 / fps_; };
    auto due = std::uint64_t(std::max(0.0, std::floor(t * fps_ / 1000.0)));
    while (at(due + 1) <= t) ++due;
    while (due > 0 && at(due) > t) --due;
    resting_ = false;
    // One less than due, as arm() schedules count_ + 1: at 25 fps, t = 1010 makes frame 25 due at
    // 1000 ms.
    if (due > count_ + 1) count_ = due - 1;
    arm();
}

void FrameClock::arm() {
    // Computed from the frame number, so rounding does not add up.
    const double due = double(count_ + 1) * 1000.0 / fps_;
    armed_ = loop_.scheduleAt(due, owner_.guard([this] {
        ++count_;
        arm();
        onFrame_();
    }));
}

}  // namespace rt
