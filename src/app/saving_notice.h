#pragma once
// The one notice the player gets when progress stops reaching the disk: drawn over
// whatever screen shows, for a few seconds, letting every tap through.
#include "runtime/clip.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"

namespace tob {

class SavingNotice {
public:
    SavingNotice(rt::Stage& stage, rt::Library& library, rt::EventLoop& loop)
        : stage_(stage), library_(library), loop_(loop) {}
    // Shows the notice the first time only; later calls change nothing.
    void show();
    rt::ClipPtr clip() const { return clip_; }
    bool shown() const { return shown_; }
    static constexpr rt::Duration kShownFor = std::chrono::milliseconds(8000);
    static constexpr double kX = 24, kY = 712;  // lower left, clear of the answers

private:
    rt::Stage& stage_;
    rt::Library& library_;
    rt::EventLoop& loop_;
    rt::ClipPtr clip_;
    bool shown_ = false;
    rt::OwnerToken owner_;  // the notice's timeout does nothing once the notice is gone
};

}  // namespace tob
