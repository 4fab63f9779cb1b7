#pragma once
// Tweens: set a clip's properties at once, or move them to target values over a
// duration in seconds. A new tween of a property replaces the one running on it.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clip.h"

namespace rt {

class EventLoop;

// A tween's length, in seconds as the tweening facility counts them (1.5s, 350ms).
using Seconds = std::chrono::duration<double>;

enum class Prop { X, Y, ScaleX, ScaleY, Alpha, Rotation };

class Tweens {
public:
    explicit Tweens(EventLoop& loop) : loop_(loop) {}
    using Values = std::vector<std::pair<Prop, double>>;
    static void set(Clip& clip, const Values& values);
    void to(const ClipPtr& clip, Seconds length, const Values& values);
    // Moves every tween to the loop's current time; finished tweens land exactly on their targets.
    void update();
    size_t active() const { return tweens_.size(); }
    // When the next update would first move a clip by a pixel or more (pixel: in stage
    // units), or land a tween on its target: infinity with no tween running, the loop's
    // time now for a tween of anything but a position. A tween moves its clip by the
    // loop's time, so updates left out until then change nothing but what is not seen.
    double quietUntil(double pixel) const;
    // Where a tween running on the clip's property takes it; nullopt when none runs.
    std::optional<double> target(const Clip& clip, Prop prop) const {
        for (const Running& r : tweens_)
            if (r.prop == prop && r.clip.lock().get() == &clip) return r.target;
        return std::nullopt;
    }

private:
    struct Running {
        std::weak_ptr<Clip> clip;
        Prop prop;
        double from, target, start, durationMs;
    };
    EventLoop& loop_;
    std::vector<Running> tweens_;
};

double propValue(const Clip& clip, Prop p);
void setProp(Clip& clip, Prop p, double v);

}  // namespace rt
