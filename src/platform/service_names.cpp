/*
 * Spells banner kinds and alignments as fixed words, which RecordingAds puts into the arguments of
 * its show-banner happenings.
 */
#include "services.h"

namespace tob {

const char* toString(BannerKind k) {
    switch (k) {
        case BannerKind::Standard:
            return "BANNER";
        case BannerKind::MediumRectangle:
            return "IAB_MRECT";
        case BannerKind::Leaderboard:
            return "IAB_LEADERBOARD";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}
const char* toString(HAlign a) {
    switch (a) {
        case HAlign::Left:
            return "left";
        case HAlign::Center:
            return "center";
        case HAlign::Right:
            return "right";
    }
    return "?";
}
const char* toString(VAlign a) { return a == VAlign::Top ? "top" : "center"; }

}  // namespace tob
