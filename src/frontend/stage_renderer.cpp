#include "frontend/stage_renderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tob {

using rt::Matrix;
using rt::Point;
using rt::Rect;

namespace {

constexpr std::uint64_t kTextKeepDraws = 90;   // a text unseen for this many draws is dropped
constexpr size_t kTextCacheMax = 1000;

SDL_Color withAlpha(rt::Color c, double alpha) {
    const double a = std::clamp(double(c.a) * alpha, 0.0, 255.0);
    return {c.r, c.g, c.b, std::uint8_t(std::lround(a))};
}

// Pixels per local unit, roughly, for choosing how finely to draw curves.
double screenScale(const Matrix& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

Rect boundsOf(const std::vector<Point>& pts) {
    if (pts.empty()) return {};
    double l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (const Point& p : pts) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return {l, t, r - l, b - t};
}

void fan(const std::vector<Point>& outline, Triangles& out) {
    if (outline.size() < 3) return;
    const int base = int(out.points.size());
    out.points.insert(out.points.end(), outline.begin(), outline.end());
    for (int i = 1; i + 1 < int(outline.size()); ++i) {
        out.indices.push_back(base);
        out.indices.push_back(base + i);
        out.indices.push_back(base + i + 1);
    }
}

std::string framePath(const std::string& pattern, int frame) {
    const auto at = pattern.find("%03d");
    if (at == std::string::npos) return pattern;
    char num[16];
    std::snprintf(num, sizeof num, "%03d", frame);
    return pattern.substr(0, at) + num + pattern.substr(at + 4);
}

}  // namespace

StageRenderer::StageRenderer(SDL_Renderer* renderer, const rt::ContentPaths& paths)
    : renderer_(renderer), paths_(paths) {
    log_ = [](const std::string& line) { SDL_Log("%s", line.c_str()); };
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) logOnce("ttf", std::string("text cannot be drawn: ") + TTF_GetError());
}

StageRenderer::~StageRenderer() {
    for (auto& [k, e] : images_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

void StageRenderer::logOnce(const std::string& key, const std::string& line) {
    if (reported_.insert(key).second && log_) log_(line);
}

void StageRenderer::draw(rt::Stage& stage, int outW, int outH) {
    ++drawCount_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (stage.width() > 0 && stage.height() > 0 && outW > 0 && outH > 0) {
        const Matrix toScreen{double(outW) / stage.width(), 0, 0, double(outH) / stage.height(), 0, 0};
        drawClip(stage.root(), toScreen, 1.0);
        flush();
    }
    // Texts not shown for a while are let go.
    for (auto it = texts_.begin(); it != texts_.end();) {
        const bool old = it->second.lastUsed + kTextKeepDraws < drawCount_;
        const bool crowded = texts_.size() > kTextCacheMax && it->second.lastUsed != drawCount_;
        if (old || crowded) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void StageRenderer::drawClip(const rt::Clip& clip, const Matrix& parent, double parentAlpha) {
    if (!clip.visible) return;
    const double alpha = parentAlpha * std::clamp(clip.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    const Matrix m = parent * clip.localMatrix();
    if (!m.invertible()) return;
    if (const rt::ClipDef* def = clip.def()) {
        const int frame = clip.currentFrame();
        for (const rt::Graphic& g : def->graphics)
            if (g.showsOn(frame)) drawGraphic(g, frame, m, alpha);
    }
    if (clip.text && clip.textStyle && !clip.text->empty()) drawText(clip, m, alpha);
    for (const auto& child : clip.children()) drawClip(*child, m, alpha);
}

void StageRenderer::drawGraphic(const rt::Graphic& g, int frame, const Matrix& clipMatrix, double clipAlpha) {
    const rt::GraphicShape s = g.shapeAt(frame);
    const double alpha = clipAlpha * std::clamp(s.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    const bool pointShape = g.kind == rt::GraphicKind::Polygon || g.kind == rt::GraphicKind::Line;
    Matrix m = clipMatrix;
    if (s.rotation != 0) {
        const Rect box = pointShape ? boundsOf(s.points) : s.box;
        const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
        m = clipMatrix * Matrix::of(cx, cy, 1, 1, s.rotation) * Matrix::of(-cx, -cy, 1, 1, 0);
    }
    const double scale = screenScale(m);
    if (!(scale > 0)) return;
    // A stroke of width 0 is a hairline: one pixel whatever the scale.
    const double strokeWidth = g.strokeWidth > 0 ? g.strokeWidth : 1.0 / scale;
    const int capSegments = std::max(2, curveSegments(strokeWidth * scale / 2) / 2);

    switch (g.kind) {
        case rt::GraphicKind::Rect:
        case rt::GraphicKind::Ellipse: {
            std::vector<Point> outline;
            if (g.kind == rt::GraphicKind::Rect) {
                const double r = std::min(s.radius, std::min(std::abs(s.box.w), std::abs(s.box.h)) / 2);
                outline = roundedRectOutline(s.box, r, r > 0 ? std::max(2, curveSegments(r * scale) / 4) : 0);
            } else {
                const double r = std::max(std::abs(s.box.w), std::abs(s.box.h)) / 2;
                outline = ellipseOutline(s.box, curveSegments(r * scale));
            }
            if (g.fill) {
                scratch_.clear();
                fan(outline, scratch_);
                fillTriangles(scratch_, m, withAlpha(*g.fill, alpha));
            }
            if (g.stroke) {
                scratch_.clear();
                strokePath(outline, true, strokeWidth, 0, scratch_);
                fillTriangles(scratch_, m, withAlpha(*g.stroke, alpha));
            }
            break;
        }
        case rt::GraphicKind::Polygon:
            if (g.fill) {
                scratch_.clear();
                fillPolygon(s.points, scratch_);
                fillTriangles(scratch_, m, withAlpha(*g.fill, alpha));
            }
            if (g.stroke) {
                scratch_.clear();
                strokePath(s.points, true, strokeWidth, 0, scratch_);
                fillTriangles(scratch_, m, withAlpha(*g.stroke, alpha));
            }
            break;
        case rt::GraphicKind::Line:
            if (g.stroke) {
                scratch_.clear();
                strokePath(s.points, false, strokeWidth, capSegments, scratch_);
                fillTriangles(scratch_, m, withAlpha(*g.stroke, alpha));
            }
            break;
        case rt::GraphicKind::Image: {
            SDL_Texture* tex = image(framePath(g.image, frame));
            if (!tex) break;
            const Rect& b = s.box;
            const Point corners[4] = {{b.x, b.y}, {b.x + b.w, b.y}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}};
            const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            texturedQuad(tex, corners, uv, m, withAlpha({255, 255, 255, 255}, alpha));
            break;
        }
    }
}

void StageRenderer::drawText(const rt::Clip& clip, const Matrix& m, double alpha) {
    if (!ttfReady_) return;
    const rt::TextStyle& st = *clip.textStyle;
    const std::string& text = *clip.text;
    // Rendered at the size it shows on screen: the length of the field's vertical unit.
    const double s = std::hypot(m.c, m.d);
    if (!(s > 1e-6) || !(st.size > 0)) return;
    const int px = int(std::clamp(std::lround(st.size * s), 1L, 1000L));
    const double unitsPerPixel = st.size / px;
    const int wrapPx = st.wrap ? std::max(1, int(std::floor(st.width / unitsPerPixel))) : 0;
    const bool bold = st.bold;

    std::string key = text;
    key += '\x1f';
    key += st.font;
    key += bold ? "/b/" : "/r/";
    key += std::to_string(px) + "/" + std::to_string(wrapPx) + "/" + std::to_string(int(st.align)) + "/" +
           std::to_string(st.color.r) + "," + std::to_string(st.color.g) + "," + std::to_string(st.color.b);

    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* f = font(st.font, bold, px);
        if (!f) return;
        TTF_SetFontWrappedAlign(f, st.align == rt::Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : st.align == rt::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{st.color.r, st.color.g, st.color.b, 255},
                                           Uint32(wrapPx));
        if (!surface) {
            logOnce("text:" + text, "text \"" + text + "\" cannot be drawn: " + TTF_GetError());
            return;
        }
        flush();
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
        TextEntry e;
        e.w = surface->w;
        e.h = surface->h;
        SDL_FreeSurface(surface);
        if (!tex) {
            logOnce("text:" + text, "text \"" + text + "\" cannot be drawn: " + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        e.texture = tex;
        it = texts_.emplace(key, e).first;
    }
    TextEntry& e = it->second;
    e.lastUsed = drawCount_;

    const double tw = e.w * unitsPerPixel, th = e.h * unitsPerPixel;
    const double boxW = st.width, boxH = st.height;
    const double qx = st.align == rt::Align::Left ? 0 : st.align == rt::Align::Center ? (boxW - tw) / 2 : boxW - tw;
    const double qy = st.vcenter ? (boxH - th) / 2 : 0;
    // A field shows only what lies inside its box.
    const double x0 = std::max(qx, 0.0), x1 = std::min(qx + tw, boxW);
    const double y0 = std::max(qy, 0.0), y1 = std::min(qy + th, boxH);
    if (x1 <= x0 || y1 <= y0 || tw <= 0 || th <= 0) return;
    const float u0 = float((x0 - qx) / tw), u1 = float((x1 - qx) / tw);
    const float v0 = float((y0 - qy) / th), v1 = float((y1 - qy) / th);
    const Point corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    texturedQuad(e.texture, corners, uv, m, withAlpha({255, 255, 255, st.color.a}, alpha));
}

void StageRenderer::useTexture(SDL_Texture* tex) {
    if (tex != batchTexture_) {
        flush();
        batchTexture_ = tex;
    }
}

void StageRenderer::flush() {
    if (!indices_.empty())
        SDL_RenderGeometry(renderer_, batchTexture_, verts_.data(), int(verts_.size()), indices_.data(),
                           int(indices_.size()));
    verts_.clear();
    indices_.clear();
}

void StageRenderer::fillTriangles(const Triangles& t, const Matrix& m, SDL_Color color) {
    if (t.indices.empty() || color.a == 0) return;
    useTexture(nullptr);
    const int base = int(verts_.size());
    for (const Point& p : t.points) {
        const Point q = m.apply(p);
        verts_.push_back(SDL_Vertex{{float(q.x), float(q.y)}, color, {0, 0}});
    }
    for (int i : t.indices) indices_.push_back(base + i);
}

void StageRenderer::texturedQuad(SDL_Texture* tex, const Point corners[4], const SDL_FPoint uv[4], const Matrix& m,
                                 SDL_Color color) {
    if (color.a == 0) return;
    useTexture(tex);
    const int base = int(verts_.size());
    for (int i = 0; i < 4; ++i) {
        const Point q = m.apply(corners[i]);
        verts_.push_back(SDL_Vertex{{float(q.x), float(q.y)}, color, uv[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

SDL_Texture* StageRenderer::image(const std::string& relative) {
    auto it = images_.find(relative);
    if (it != images_.end()) {
        imageOrder_.splice(imageOrder_.begin(), imageOrder_, it->second.order);
        return it->second.texture;
    }
    if (missingImages_.count(relative)) return nullptr;
    const std::string full = paths_.find(relative);
    if (full.empty()) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + relative + " is missing from the content folders");
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(full.c_str());
    if (!surface) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + full + " cannot be read: " + IMG_GetError());
        return nullptr;
    }
    // Textures may be dropped below: draw what is pending first.
    flush();
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!tex) {
        missingImages_.insert(relative);
        logOnce("image:" + relative, "picture " + full + " cannot be shown: " + SDL_GetError());
        return nullptr;
    }
    ++imageLoads_;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    while (images_.size() >= imageLimit_ && !imageOrder_.empty()) {
        const std::string oldest = imageOrder_.back();
        imageOrder_.pop_back();
        auto old = images_.find(oldest);
        if (old != images_.end()) {
            SDL_DestroyTexture(old->second.texture);
            images_.erase(old);
        }
    }
    imageOrder_.push_front(relative);
    images_[relative] = ImageEntry{tex, imageOrder_.begin()};
    return tex;
}

TTF_Font* StageRenderer::font(const std::string& role, bool bold, int pixelSize) {
    std::string file;
    if (role == "display") file = "fonts/display.ttf";
    else if (role == "body") file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    else {
        logOnce("role:" + role, "no font for the text role \"" + role + "\"; body text is used");
        file = bold ? "fonts/body-bold.ttf" : "fonts/body.ttf";
    }
    const auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    if (missingFonts_.count(file)) return nullptr;
    const std::string full = paths_.find(file);
    TTF_Font* f = full.empty() ? nullptr : TTF_OpenFont(full.c_str(), pixelSize);
    if (!f) {
        missingFonts_.insert(file);
        logOnce("font:" + file, "font " + file + (full.empty() ? " is missing from the content folders"
                                                                : std::string(" cannot be read: ") + TTF_GetError()));
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

}  // namespace tob
