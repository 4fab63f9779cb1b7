/*
 * Loads pictures from the content folders into textures on demand and keeps them within a limit on
 * their number and on their bytes. A request goes from the kept pictures to the names known to
 * fail, then to the file, its header check, decoding and the texture. pictures_ holds the entries
 * and order_ their names, latest used first; each entry stores its place in order_, so the two
 * must change together, and bytes_ with them. Entries leave through drop(), when room is needed or
 * when sweep() finds them long unused, or all at once through clear().
 */
#include "frontend/picture_cache.h"

#include <SDL_image.h>

#include <cstdio>

#include "frontend/picture_header.h"
#include "files/safe_file.h"

namespace tob {

namespace {

// Whether every pixel of the picture is fully opaque.
bool opaqueSurface(SDL_Surface* surface) {
    // With neither an alpha mask nor a colour key only a palette could still carry transparency,
    // so a paletted picture is reported as not opaque without looking further.
    if (!surface->format->Amask && !SDL_HasColorKey(surface)) return surface->format->palette == nullptr;
    Surface argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    // Not opaque is the answer when the pixels can't be examined.
    if (!argb) return false;
    bool opaque = true;
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(argb.get());
    return opaque;
}

}  // namespace

// Puts the frame number in place of the first %03d: "walk%03d.png" with frame 7 gives
// "walk007.png". Three digits are the minimum, so frame 1234 gives "walk1234.png"; a pattern
// without the mark comes back unchanged.
std::string picturePath(const std::string& pattern, int frame) {
    const auto at = pattern.find("%03d");
    if (at == std::string::npos) return pattern;
    char num[16];
    std::snprintf(num, sizeof num, "%03d", frame);
    return pattern.substr(0, at) + num + pattern.substr(at + 4);
}

PictureCache::PictureCache(SDL_Renderer* renderer, const rt::ContentPaths& paths, OnceLog& log)
    : renderer_(renderer), paths_(paths), log_(log) {}

// The pointer is into pictures_ and holds until that entry is dropped or the cache cleared, which
// a later get() may do to make room. Null means there is nothing to show.
const PictureCache::Picture* PictureCache::get(const std::string& relative, const rt::Clip* shownBy,
                                               std::uint64_t now) {
    auto it = pictures_.find(relative);
    if (it != pictures_.end()) {
        Picture& e = it->second;
        // splice moves the list node itself, so the iterator stored in e.order stays valid.
        order_.splice(order_.begin(), order_, e.order);
        e.lastUsed = now;
        // The first clip stays the owner while it lives; another takes over only once it is gone.
        if (shownBy && e.owner.expired()) e.owner = shownBy->weak_from_this();
        return &e;
    }
    waitingNow_ = false;
    // A failed name isn't tried again until arrived() takes it out of missing_.
    if (missing_.count(relative)) return nullptr;
    const std::string full = paths_.find(relative);
    if (full.empty() && waiting_ && waiting_(relative)) {
        waitingNow_ = true;  // not missing: asked for again at the next draw
        return nullptr;
    }
    if (full.empty()) {
        missing_.insert(relative);
        log_.once("image:" + relative, "picture " + relative + " is missing from the content folders");
        return nullptr;
    }
    // Read without blocking, and decoded only when its header gives a size the game can hold.
    const FileRead file = readSmallFile(full, kMaxPictureFileBytes);
    std::string refused = file.outcome == FileRead::Outcome::Refused   ? file.why
                          : file.outcome == FileRead::Outcome::Missing ? std::string("it is missing")
                                                                       : std::string();
    if (refused.empty()) {
        if (const auto size = pictureSize(file.text, &refused)) refused = pictureTooLarge(*size);
    }
    if (!refused.empty()) {
        missing_.insert(relative);
        log_.once("image:" + relative, "picture " + full + " is not shown: " + refused);
        return nullptr;
    }
    // The 1 makes SDL_image close the memory stream; file.text must stay alive until decoding is
    // done, as the stream doesn't copy it.
    Surface surface(IMG_Load_RW(SDL_RWFromConstMem(file.text.data(), int(file.text.size())), 1));
    if (!surface) {
        missing_.insert(relative);
        log_.once("image:" + relative, "picture " + full + " cannot be read: " + IMG_GetError());
        return nullptr;
    }
    // Textures may be dropped below: draw what is pending first.
    if (beforeMaking_) beforeMaking_();
    Texture tex(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    const int w = surface->w, h = surface->h;
    // Worked out here because the surface is released on the next line.
    const bool opaque = opaqueSurface(surface.get());
    surface.reset();
    if (!tex) {
        missing_.insert(relative);
        log_.once("image:" + relative, "picture " + full + " cannot be shown: " + SDL_GetError());
        return nullptr;
    }
    ++loads_;
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    // Counted at four bytes a pixel whatever the file's format: 1280 x 800 is 4,096,000 bytes.
    // drop() subtracts by the same formula.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // Drops the longest unused first until the new one fits. A picture bigger than bytesLimit_ by
    // itself empties the cache and is still kept, since the loop stops when order_ is empty.
    while ((pictures_.size() >= limit_ || bytes_ + bytes > bytesLimit_) && !order_.empty()) {
        auto old = pictures_.find(order_.back());
        if (old == pictures_.end())
            order_.pop_back();
        else
            drop(old);
    }
    bytes_ += bytes;
    order_.push_front(relative);
    Picture& entry = pictures_[relative];
    entry = Picture{std::move(tex), w, h, opaque, order_.begin(), now, {}};
    if (shownBy) entry.owner = shownBy->weak_from_this();
    return &entry;
}

// Names are compared without their last extension, so the arrival of "a/b.png" also lets a failed
// "a/b.jpg" be tried again.
void PictureCache::arrived(const std::string& relative) {
    const auto stem = [](const std::string& r) { return r.substr(0, r.rfind('.')); };
    for (auto it = missing_.begin(); it != missing_.end();)
        it = stem(*it) == stem(relative) ? missing_.erase(it) : std::next(it);
}

void PictureCache::drop(std::unordered_map<std::string, Picture>::iterator it) {
    Picture& e = it->second;
    if (lettingGo_) lettingGo_(e.texture.get());  // nothing pending may still use the texture
    bytes_ -= size_t(e.w) * size_t(e.h) * 4;
    order_.erase(e.order);
    pictures_.erase(it);
}

// Looks for stillShown only on entries not used at this draw, and a yes counts as a use. With
// keepDraws 5, a picture last used at draw 10 is kept at draw 15 and dropped at 16.
void PictureCache::sweep(std::uint64_t now, std::uint64_t keepDraws,
                         const std::function<bool(const std::string&, const Picture&)>& stillShown) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        Picture& e = it->second;
        if (e.lastUsed != now && stillShown(it->first, e)) e.lastUsed = now;
        if (e.lastUsed + keepDraws < now)
            drop(it++);
        else
            ++it;
    }
}

void PictureCache::clear() {
    pictures_.clear();
    order_.clear();
    bytes_ = 0;
}

}  // namespace tob
