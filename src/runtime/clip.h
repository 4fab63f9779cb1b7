#pragma once
// The display tree: clips with a transform, visibility, an optional text, pointer
// settings, a timeline and named event listeners.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clip_def.h"
#include "geometry.h"
#include "signal.h"

namespace rt {

class Clip;
class Library;
struct DamageRecord;
using ClipPtr = std::shared_ptr<Clip>;

namespace ev {
inline constexpr const char* Click = "click";
inline constexpr const char* MouseDown = "mouseDown";
inline constexpr const char* MouseUp = "mouseUp";
inline constexpr const char* MouseOver = "mouseOver";
inline constexpr const char* MouseOut = "mouseOut";
inline constexpr const char* MouseLeave = "mouseLeave";  // the pointer left the stage
inline constexpr const char* EnterFrame = "enterFrame";
}  // namespace ev

struct Event {
    std::string type;
    ClipPtr target;  // where the event started
    Clip* currentTarget = nullptr;
    Point stage;  // pointer position on the stage
    bool bubbles = true;
};

class Clip : public std::enable_shared_from_this<Clip> {
public:
    Clip(std::string name, const ClipDef* def, Library* library);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // Builds a clip from a definition, with its children, and runs frame 1's script.
    static ClipPtr create(const std::string& name, const ClipDef* def, Library* library);
    static ClipPtr createEmpty(const std::string& name, Library* library = nullptr);

    // Identity and tree
    std::string name;
    Clip* parent() const { return parent_; }
    const std::vector<ClipPtr>& children() const { return children_; }
    Clip* child(const std::string& childName) const;
    ClipPtr childPtr(const std::string& childName) const;
    Clip* find(const std::string& dottedPath) const;  // "a.b.c" below this clip
    void addChild(ClipPtr c);                         // on top of every other child
    void removeChild(Clip* c);
    bool contains(const Clip* c) const;  // c is this clip or below it
    std::string path() const;            // dotted names from the top

    // Display properties. Each setter that changes what shows marks the clip changed and
    // its containers as holding a change, so what keeps a picture of the tree (the damage
    // tracker) looks again only where something changed.
    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double rotation() const { return rotation_; }  // degrees
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    const std::optional<std::string>& text() const { return text_; }
    const std::optional<TextStyle>& textStyle() const { return textStyle_; }
    void setX(double v) { setLook(x_, v); }
    void setY(double v) { setLook(y_, v); }
    void setScaleX(double v) { setLook(scaleX_, v); }
    void setScaleY(double v) { setLook(scaleY_, v); }
    void setRotation(double v) { setLook(rotation_, v); }
    void setAlpha(double v) { setLook(alpha_, v); }
    void setVisible(bool v) { setLook(visible_, v); }
    void setText(std::optional<std::string> v);
    void setTextStyle(std::optional<TextStyle> v);
    void moveTo(double toX, double toY) {
        setX(toX);
        setY(toY);
    }
    void setScale(double both) {
        setScaleX(both);
        setScaleY(both);
    }

    // Pointer settings
    bool buttonMode = false;
    // Set by the stage while a finger holds this control down: it is drawn pushed in.
    // Only the drawing changes; hit tests and the game's properties stay as they are.
    bool pressedLook() const { return pressedLook_; }
    void setPressedLook(bool v) { setLook(pressedLook_, v); }
    bool useHandCursor = true;
    bool mouseEnabled = true;
    bool mouseChildren = true;

    // Timeline
    const ClipDef* def() const { return def_; }
    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return def_ ? def_->frames : 1; }
    bool isPlaying() const { return playing_; }
    std::string currentLabel() const;
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& frameOrLabel);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& frameOrLabel);
    void play();
    void stop();
    // The game's own script for a frame; runs after the content's script when the frame is entered.
    void setFrameScript(int frame, std::function<void()> fn);
    // One display frame: a playing clip moves on one frame, going back to 1 after its last.
    void advanceFrame();

    // Events
    void on(const std::string& type, const std::string& handlerName, Signal<Event>::Handler fn);
    void off(const std::string& type, const std::string& handlerName);
    bool hasListener(const std::string& type, const std::string& handlerName) const;
    bool hasListeners(const std::string& type) const;
    std::vector<std::string> listenerNames(const std::string& type) const;
    void dispatchHere(Event& e);  // runs this clip's own listeners only
    // An every-frame handler that changes nothing while `quiet` holds (a meter that can
    // only stop its clip while that clip plays): while every one of this clip's
    // every-frame handlers is quiet, they keep no window's frames awake. Dropped when the
    // handler is detached.
    void setFrameQuiet(const std::string& handlerName, std::function<bool()> quiet);
    // The same for a handler that knows when it next has something to change: `until`
    // gives that moment in the loop's time (infinity for not while things stay as they
    // are; the loop's time now or earlier for at the next frame). A window's frames rest
    // until then.
    void setFrameQuietUntil(const std::string& handlerName, std::function<double()> until);
    // Until when (the loop's time) this clip's every-frame handlers change nothing:
    // infinity without any, minus infinity while one without a check listens.
    double framesQuietUntil() const;

    // Geometry
    Matrix localMatrix() const { return Matrix::of(x_, y_, scaleX_, scaleY_, rotation_); }
    Matrix drawnMatrix() const;   // localMatrix, with the pressed look while pressed
    Matrix globalMatrix() const;  // to stage coordinates
    // How the clip shows under a container shown with matrix `parent` and opacity
    // `parentAlpha`: its drawn matrix and opacity on the stage. None while nothing of it
    // shows (hidden, fully transparent, or flattened to nothing), and then nothing below it does.
    struct Shown {
        Matrix matrix;
        double alpha;
    };
    std::optional<Shown> shownUnder(const Matrix& parent, double parentAlpha) const {
        if (!visible_) return std::nullopt;
        const double shownAlpha = parentAlpha * std::clamp(alpha_, 0.0, 1.0);
        if (!(shownAlpha > 0)) return std::nullopt;
        const Matrix m = parent * drawnMatrix();
        if (!m.invertible()) return std::nullopt;
        return Shown{m, shownAlpha};
    }
    // Where a finger finds the clip under a container placed with `parent`: its matrix,
    // none while it is hidden or flattened to nothing. Transparency and the pressed look
    // do not move what a tap reaches.
    std::optional<Matrix> placedUnder(const Matrix& parent) const {
        if (!visible_) return std::nullopt;
        const Matrix m = parent * localMatrix();
        if (!m.invertible()) return std::nullopt;
        return m;
    }
    Point globalToLocal(Point stagePoint) const;
    Point localToGlobal(Point local) const;
    Rect ownBounds() const;  // drawn graphics of the current frame, local coordinates
    Rect bounds() const;     // with children, local coordinates
    double width() const { return bounds().w * scaleX_; }

    // Extra per-clip state for code that lives with a clip (self-wiring widgets).
    std::shared_ptr<void> behaviour;
    // Unique for the run: a clip made where another was destroyed is still told apart.
    std::uint64_t serial() const { return serial_; }

    // Changes are stamped from one count that only goes up (clips live on the one
    // runtime thread); changeCount() is the count now. A clip's stamps say when it, or
    // anything below it, last changed:
    static std::uint64_t changeCount();
    // what shows (a display property, the frame, the pressed look, the children)
    std::uint64_t lookStamp() const { return lookStamp_; }
    // the tree's shape, a timeline's playing state or the every-frame listeners: what
    // the stage's frame keeps of the tree stays good while the top's tree stamp stays
    std::uint64_t treeStamp() const { return treeStamp_; }

private:
    friend class DamageTracker;
    template <class T>
    void setLook(T& field, T v) {
        if (field == v) return;
        field = v;
        lookChanged();
    }
    void lookChanged();
    void treeChanged();      // a playing state or every-frame listeners
    void childrenChanged();  // the look and the tree: a child came or went
    void attach(Clip* parent);
    void detach();
    void enterFrame(int frame, bool runScript);
    void setPlaying(bool playing);
    void syncTimelineChildren();
    void runScripts(int frame);
    int resolveFrame(const std::string& frameOrLabel) const;

    std::uint64_t serial_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    bool pressedLook_ = false;
    std::optional<std::string> text_;
    std::optional<TextStyle> textStyle_;
    std::uint64_t lookStamp_ = 0, treeStamp_ = 0;
    // What the damage tracker saw of the clip at its last look, and when the clip was
    // first taken out of a container since then (0: not since).
    mutable std::unique_ptr<DamageRecord> damageRecord_;
    mutable std::uint64_t detachedSinceLook_ = 0;
    Clip* parent_ = nullptr;
    std::vector<ClipPtr> children_;
    std::vector<int> childSpecIndex_;  // -1 for children added by code
    const ClipDef* def_ = nullptr;
    Library* library_ = nullptr;
    int currentFrame_ = 1;
    bool playing_ = false;
    bool entered_ = false;
    std::map<std::string, Signal<Event>> listeners_;
    std::map<std::string, std::function<double()>> frameQuiet_;
    std::map<int, std::function<void()>> codeScripts_;
};

// Sends an event to the target and then up through every container.
void dispatchBubbling(Event& e);

}  // namespace rt
