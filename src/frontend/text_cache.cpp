/*
 * Turns a string and its style into a texture to draw, and keeps that texture for later draws.
 * get() builds a key from everything that changes the pixels, returns the entry found under it, or
 * asks font() for a face, renders to a surface and uploads that. Each hit stamps the entry with
 * the current draw count, which sweep() reads to choose what to let go. A failure gives nullptr
 * and one log entry, so the caller has to cope with text that is not there.
 */
#include "frontend/text_cache.h"

#include <SDL_ttf.h>

#include <cstdio>

#include "files/safe_file.h"

namespace tob {

TextCache::TextCache(SDL_Renderer* renderer, const rt::ContentPaths& paths, OnceLog& log)
    : renderer_(renderer), paths_(paths), log_(log) {
    if (!ttf_.ready()) log_.once("ttf", std::string("text cannot be drawn: ") + TTF_GetError());
}

// The entry belongs to the map. Adding other texts does not move it, so the pointer holds until
// sweep() or clear() removes that entry.
const TextCache::Text* TextCache::get(const rt::Clip& clip, const rt::TextStyle& st, const std::string& text, int px,
                                      int wrapPx, std::uint64_t now) {
    const bool bold = st.bold;
    std::string& key = key_;
    key.assign(text);
    // A control character ends the free text before the style begins. "Score" in bold body at 24
    // px, unwrapped, becomes "Score", this mark, then "body/b/24/0/" followed by alignment and
    // colour.
    key += '\x1f';
    key += st.font;
    key += bold ? "/b/" : "/r/";
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d/%d/%d/%d,%d,%d", px, wrapPx, int(st.align), st.color.r, st.color.g,
                  st.color.b);
    key += numbers;

    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font(st.font, bold, px);
        if (!f) return nullptr;
        // Alignment is a setting of the face, and one face serves many texts, so whatever the last
        // text left there has to be replaced before rendering.
        TTF_SetFontWrappedAlign(f, st.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : st.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
        Surface surface(TTF_RenderUTF8_Blended_Wrapped(
            f, text.c_str(), SDL_Color{st.color.r, st.color.g, st.color.b, 255}, Uint32(wrapPx)));
        if (!surface) {
            log_.once("text:" + text, "text \"" + text + "\" cannot be drawn: " + TTF_GetError());
            return nullptr;
        }
        // Called only once the surface exists, so text that cannot be rendered does not force the
        // pending drawing out.
        if (beforeMaking_) beforeMaking_();
        Texture tex(SDL_CreateTextureFromSurface(renderer_, surface.get()));
        Text e;
        e.w = surface->w;
        e.h = surface->h;
        surface.reset();
        if (!tex) {
            log_.once("text:" + text, "text \"" + text + "\" cannot be drawn: " + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
        e.texture = std::move(tex);
        it = texts_.emplace(key, std::move(e)).first;
    }
    Text& e = it->second;
    e.lastUsed = now;
    // True for a new entry and for one whose clip has died. While the owner lives, other clips
    // showing the same text share the entry without taking it over.
    if (e.owner.expired()) {
        e.owner = clip.weak_from_this();
        e.text = text;
    }
    return &e;
}

void TextCache::sweep(std::uint64_t now, std::uint64_t keepDraws, const std::function<bool(const Text&)>& stillShown) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed != now && stillShown(it->second)) it->second.lastUsed = now;
        // Added rather than subtracted because the counts are unsigned: at draw 5 with keepDraws
        // 60, now - keepDraws would wrap. An entry last used at 100 stays through 160 and goes at
        // 161.
        const bool old = it->second.lastUsed + keepDraws < now;
        // The size is read again after each erase, so crowding stops removing entries as soon as
        // kMax are left.
        const bool crowded = texts_.size() > kMax && it->second.lastUsed != now;
        if (old || crowded) {
            if (lettingGo_) lettingGo_(it->second.texture.get());
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The face returned is shared by all sizes of its file: the next call for another size changes it,
// so it must be used before then.
TTF_Font* TextCache::font(const std::string& role, bool bold, int pixelSize) {
    std::string file;
    if (role == "display")
        file = "fonts/display.ttf";
    else if (role == "body")
        file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    else {
        log_.once("role:" + role, "no font for the text role \"" + role + "\"; body text is used");
        file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    }
    // One face a file, set to each size as it is wanted: a face of its own for every
    // size would hold the font's tables and glyph data again each time.
    auto it = fonts_.find(file);
    if (it != fonts_.end()) {
        if (it->second.second != pixelSize) {
            if (TTF_SetFontSize(it->second.first.get(), pixelSize) != 0) {
                log_.once("font-size:" + file + std::to_string(pixelSize),
                          "font " + file + " cannot be set to " + std::to_string(pixelSize) + " px: " + TTF_GetError());
                it->second.second = 0;  // no size known: the next call sets it again
                return nullptr;
            }
            it->second.second = pixelSize;
        }
        return it->second.first.get();
    }
    if (missingFonts_.count(file)) return nullptr;
    const std::string full = paths_.find(file);
    const std::string notAFile = full.empty() ? std::string() : whyNotAReadableFile(full);
    TTF_Font* f = full.empty() || !notAFile.empty() ? nullptr : TTF_OpenFont(full.c_str(), pixelSize);
    if (!f) {
        // Remembered by file, so later calls stop before touching the disk, whatever size they ask
        // for.
        missingFonts_.insert(file);
        log_.once("font:" + file, "font " + file +
                                      (full.empty()       ? " is missing from the content folders"
                                       : notAFile.empty() ? std::string(" cannot be read: ") + TTF_GetError()
                                                          : " cannot be read: " + notAFile));
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[file] = {Font(f), pixelSize};
    return f;
}

}  // namespace tob
