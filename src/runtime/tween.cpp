/*
 * Moves clip properties in straight lines over time, on the event loop's clock in milliseconds.
 * Starting a tween records the current value and the start time, each update works out the value
 * from those two, and finished entries drop out of the shared list. The same records let a caller
 * ask how long updates can be skipped before a position visibly moves.
 */
#include "tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "event_loop.h"

namespace rt {

double propValue(const Clip& c, Prop p) {
    switch (p) {
        case Prop::X:
            return c.x();
        case Prop::Y:
            return c.y();
        case Prop::ScaleX:
            return c.scaleX();
        case Prop::ScaleY:
            return c.scaleY();
        case Prop::Alpha:
            return c.alpha();
        case Prop::Rotation:
            return c.rotation();
    }
    return c.x();
}

void setProp(Clip& c, Prop p, double v) {
    switch (p) {
        case Prop::X:
            return c.setX(v);
        case Prop::Y:
            return c.setY(v);
        case Prop::ScaleX:
            return c.setScaleX(v);
        case Prop::ScaleY:
            return c.setScaleY(v);
        case Prop::Alpha:
            return c.setAlpha(v);
        case Prop::Rotation:
            return c.setRotation(v);
    }
}

void Tweens::set(Clip& clip, const Values& values) {
    for (auto [p, v] : values) setProp(clip, p, v);
}

// Each property gets its own entry, so one call can replace a clip's X tween and leave its Y tween
// running. If a property is listed twice with a positive length, the later value wins.
void Tweens::to(const ClipPtr& clip, Seconds length, const Values& values) {
    if (!clip) return;
    const double seconds = length.count();
    for (auto [p, v] : values) {
        const auto prop = p;  // a named copy: some compilers refuse to capture a structured binding
        // This comes before the zero-length case too, otherwise an older tween would overwrite the
        // value just set at its next update.
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                     [&](const Running& r) { return r.prop == prop && r.clip.lock() == clip; }),
                      tweens_.end());
        if (seconds <= 0) {
            setProp(*clip, p, v);
            continue;
        }
        tweens_.push_back({clip, p, propValue(*clip, p), v, loop_.now(), seconds * 1000.0});
    }
}

void Tweens::update() {
    const double now = loop_.now();
    std::vector<Running> still;
    still.reserve(tweens_.size());
    for (auto& r : tweens_) {
        auto c = r.clip.lock();
        if (!c) continue;
        // The duration is above zero here, since shorter lengths never enter the list. From 10 to
        // 30 over 2000 ms, 500 ms in gives t = 0.25 and the value 15.
        double t = std::clamp((now - r.start) / r.durationMs, 0.0, 1.0);
        setProp(*c, r.prop, t >= 1.0 ? r.target : r.from + (r.target - r.from) * t);
        if (t < 1.0) still.push_back(r);
    }
    tweens_.swap(still);
}

double Tweens::quietUntil(double pixel) const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const double now = loop_.now();
    double until = kNever;
    for (const Running& r : tweens_) {
        auto c = r.clip.lock();
        if (!c) continue;
        if ((r.prop != Prop::X && r.prop != Prop::Y) || !(pixel > 0)) return now;
        // How long one of the clip's own units along the moving axis is on the stage.
        const Matrix m = c->parent() ? c->parent()->globalMatrix() : Matrix{};
        const double unit = r.prop == Prop::X ? std::hypot(m.a, m.b) : std::hypot(m.c, m.d);
        if (!(unit > 0)) continue;  // drawn nowhere
        // The pixel in the parent's units: with a parent scaled by 2, a pixel of 1 is a step of
        // 0.5.
        const double step = pixel / unit;
        const double shown = propValue(*c, r.prop);
        const double span = r.target - r.from;
        const double end = r.start + r.durationMs;
        if (now >= end) return now;
        const double valueNow = r.from + span * std::clamp((now - r.start) / r.durationMs, 0.0, 1.0);
        // Measured from the value the clip has now, which lags behind when updates were skipped.
        if (std::abs(valueNow - shown) >= step) return now;
        // The moment the value is a pixel on from what shows, or the landing on the target.
        double due = end;
        // Solves the line for the time it reaches one step past the shown value: 0 to 100 over
        // 1000 ms, showing 20 with a step of 0.5, is due 205 ms after the start.
        if (span != 0)
            due = std::min(end, r.start + r.durationMs * (shown + (span > 0 ? step : -step) - r.from) / span);
        if (due >= end && r.target == shown) continue;  // lands where it already is
        until = std::min(until, std::max(due, now));
    }
    return until;
}

}  // namespace rt
