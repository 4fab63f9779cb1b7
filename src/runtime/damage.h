#pragma once
// Which parts of the picture a change of the display tree touches. Each collect()
// compares every shown clip with what the previous call saw: its transform (and so
// its parents'), opacity, visibility, frame, text and style, and its children. A clip
// that changed damages where it was drawn and where it is drawn now; a clip that went
// (hidden, removed) damages where it and its children were. Nothing in the tree is
// touched but each clip's seenByDamage record, so the game's every-frame logic runs as
// it always did.
#include <cstdint>
#include <functional>
#include <vector>

#include "clip.h"
#include "geometry.h"

namespace rt {

class DamageTracker {
public:
    DamageTracker();
    // The rectangles, in the coordinates toOutput maps the stage to, that may show
    // differently since the last call. The first call (and the first after forget())
    // reports everything that is shown.
    const std::vector<Rect>& collect(const Clip& root, const Matrix& toOutput);
    // Whether a clip's own graphics, under the matrix and opacity given, hide all of the
    // output: what comes before such a clip is not looked at (it cannot show), and
    // counts as new once it is looked at again. Checked only for clips whose own
    // graphics reach past every side of output.
    using CoverTest = std::function<bool(const Clip&, const Matrix&, double alpha)>;
    void setCoverTest(Rect output, CoverTest test);
    // After collect(), for each of its rectangles: the clip whose own graphics and text
    // changed there (it is still shown), or null where something went away (hidden,
    // removed, put elsewhere in the drawing order).
    const std::vector<const Clip*>& sources() const { return sources_; }
    // Forgets what was seen: the next collect() treats every clip as new.
    void forget();

    // After collect(): where the clip and everything below it are drawn (empty when hidden).
    Rect drawnArea(const Clip& clip) const;

private:
    struct Walk;
    Rect visit(const Clip& clip, const Matrix& parent, double parentAlpha, Walk& walk, bool& hidesAll);
    void damage(const Rect& r, const Clip* by = nullptr);

    std::uint64_t id_;          // tells this tracker's records from another's
    std::uint64_t generation_;  // one per collect()
    std::vector<Rect> damage_;
    std::vector<const Clip*> sources_;
    Rect output_;
    CoverTest coverTest_;
};

// What a clip's own graphics (of its current frame) and text cover, under m.
Rect drawnBoundsOf(const Clip& clip, const Matrix& m);

}  // namespace rt
