#pragma once
// Which rectangles of the output a draw draws again, and where drawing may start within
// one. From the changes the damage tracker reports: each rectangle round a change with
// a margin, those close together joined, many or large ones drawn as one; the changes of
// clips that an opaque graphic drawn after all of them hides are left out (what plays
// under a full-screen panel costs nothing). Within a rectangle, what comes before the
// last opaque graphic that covers all of it is not drawn. Under a clip whose own
// graphics hide all of the output, the tracker looks at nothing.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/damage.h"
#include "runtime/geometry.h"

namespace tob {

class DamagePlanner {
public:
    // Whether the picture (the file of its frame) is there and opaque all over; shownBy
    // is the clip that shows it.
    using OpaquePicture = std::function<bool(const std::string& relative, const rt::Clip& shownBy)>;
    explicit DamagePlanner(OpaquePicture opaquePicture) : opaquePicture_(std::move(opaquePicture)) {}

    // The rectangles to draw the stage in, on an output of outW x outH that the stage is
    // shown on with toScreen: where it changed since the last plan, or all of it.
    void plan(const rt::Clip& root, const rt::Matrix& toScreen, int outW, int outH, bool everything);
    // All of the output, drawn without looking at what changed.
    void planEverything(int outW, int outH);
    void clear() { rects_.clear(); }
    const std::vector<SDL_Rect>& rects() const { return rects_; }

    // Within area, the index (in drawing order, graphics and texts counted) of the last
    // graphic that covers all of it with opaque pixels, or 0: what comes before it is hidden.
    std::uint64_t coverIn(const rt::Clip& root, const rt::Matrix& toScreen, const SDL_Rect& area);
    // Whether the clip and what is below it may show inside area.
    bool touches(const rt::Clip& clip, const SDL_Rect& area) const;
    // Where the clip and everything below it were drawn at the last plan (empty when hidden).
    rt::Rect drawnArea(const rt::Clip& clip) const { return damage_.drawnArea(clip); }

private:
    void findCover(const rt::Clip& clip, const rt::Matrix& parent, double parentAlpha);
    // reach: how far past each side of area_ the graphic must go (a pixel, so that how
    // its edges are softened does not matter; none where the side is the output's own).
    bool coversArea(const rt::Graphic& g, const rt::Clip& clip, int frame, const rt::Matrix& clipMatrix,
                    double clipAlpha, double reach = 1);
    // The rectangles of the output the changes touch, merged and clipped to it.
    void dirtyRects(const std::vector<rt::Rect>& damage);
    // The changes less those an opaque graphic drawn above the changed clips hides all over.
    const std::vector<rt::Rect>& unhiddenChanges(const rt::Clip& root, const rt::Matrix& toScreen,
                                                 const std::vector<rt::Rect>& damage);
    // Where the change d is redrawn on the output, with its margin; false when it cannot be said.
    bool outputRect(const rt::Rect& d, SDL_Rect& out) const;

    OpaquePicture opaquePicture_;
    rt::DamageTracker damage_;
    std::vector<SDL_Rect> rects_;
    int outW_ = 0, outH_ = 0;
    SDL_Rect area_{};               // the rectangle a cover is looked for in
    std::uint64_t paintIndex_ = 0;  // graphics and texts met so far in drawing order
    std::uint64_t coverIndex_ = 0;  // what comes before this is hidden under an opaque cover
    // While looking for what hides the changes: the clips changed (sorted), how many of
    // them were met, and the index after the own graphics and text of the last one met.
    std::vector<const rt::Clip*> changedClips_;
    std::vector<const rt::Clip*> changedPaths_;  // they and the clips that hold them (sorted)
    size_t changedReached_ = 0;
    std::uint64_t changedEnd_ = 0;
    std::vector<rt::Rect> unhidden_;
    rt::GraphicShape moving_;  // the shape of this frame of a moving graphic
};

}  // namespace tob
