#pragma once
// Which parts of the picture a change of the display tree touches. Each collect()
// compares the shown clips with what the previous call saw: their transform (and so
// their parents'), opacity, visibility, frame, text and style, and their children. A
// clip that changed damages where it was drawn and where it is drawn now; a clip that
// went (hidden, removed) damages where it and its children were. A clip that says
// nothing of it or below it changed since the previous call (its look stamp), placed
// as it was, is passed over in one step with what it covered then. Nothing in the tree
// is touched but each clip's damage record, so the game's every-frame logic runs as it
// always did.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clip.h"
#include "geometry.h"

namespace rt {

// What a tracker saw of one clip at its last look.
struct DamageRecord {
    std::uint64_t tracker = 0;
    std::uint64_t generation = 0;  // the collect() that last looked at it or its container
    bool shown = false;            // shown then
    bool coverAbove = false;       // it or a clip below it may hide all of the output
    Matrix m;
    double alpha = 1;
    int frame = 1;
    const ClipDef* def = nullptr;
    std::optional<std::string> text;
    std::optional<TextStyle> style;
    std::vector<std::uint64_t> children;  // serials, in drawing order
    Rect own;                             // its own graphics and text
    Rect area;                            // with everything below it
};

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
    // freshBelow: the container was not shown at the last look (so neither was the
    // clip); placedAsBefore: the container shows with the matrix and opacity it had.
    Rect visit(const Clip& clip, const Matrix& parent, double parentAlpha, bool freshBelow, bool placedAsBefore,
               bool& hidesAll);
    void damage(const Rect& r, const Clip* by = nullptr);
    DamageRecord& recordOf(const Clip& clip) const;
    // The clip's record, when this tracker's last collect() found the clip shown.
    const DamageRecord* shownRecord(const Clip& clip) const;

    std::uint64_t id_;            // tells this tracker's records from another's
    std::uint64_t generation_;    // one per collect()
    std::uint64_t lastLook_ = 0;  // the change count at the last collect()
    bool lookAll_ = true;         // the next collect() looks at every shown clip
    const Clip* lastRoot_ = nullptr;
    std::vector<Rect> damage_;
    std::vector<const Clip*> sources_;
    Rect output_;
    CoverTest coverTest_;
};

// What a clip's own graphics (of its current frame) and text cover, under m.
Rect drawnBoundsOf(const Clip& clip, const Matrix& m);

}  // namespace rt
