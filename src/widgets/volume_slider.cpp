/*
 * Lets a knob be dragged along a track, or moved there by a click on the track. The clip's
 * behaviour owns the slider's state, and the handlers hold weak pointers to it. Those that end a
 * drag sit on the stage's root, since the pointer may have left the knob by then. The result is
 * the knob's x, which the music player reads as hundredths of full volume.
 */
#include <string>

#include "platform/number_text.h"
#include "widgets/widgets.h"

namespace tob {

namespace {

struct VolumeSlider {
    rt::Clip* clip = nullptr;
    rt::Stage* stage = nullptr;
    std::string id;  // keeps each slider's stage handlers apart
    // Measured once at the start. boundWidth is the knob's travel: a track of 120 and a knob of 20
    // leave 100.
    double knobWidth = 0, trackWidth = 0, trackX = 0, boundWidth = 0;
    rt::Rect boundsRect;
    bool mouseOffStage = false;

    rt::Clip* knob() const { return clip->child("sliderKnob"); }
};

void startVolumeSlider(rt::Clip& clip, rt::Stage& stage) {
    static int count = 0;
    auto vs = std::make_shared<VolumeSlider>();
    vs->clip = &clip;
    vs->stage = &stage;
    vs->id = "#" + std::to_string(++count);
    clip.behaviour = vs;
    rt::ClipPtr knob = clip.childPtr("sliderKnob");
    rt::Clip* track = clip.child("sliderTrack");
    // Without both children the slider gets no handlers, though its behaviour is already set.
    if (!knob || !track) return;
    vs->knobWidth = knob->width();
    vs->trackWidth = track->width();
    vs->trackX = track->x();
    vs->boundWidth = vs->trackWidth - vs->knobWidth;
    vs->boundsRect = {vs->trackX, 0, vs->boundWidth, 0};
    clip.addChild(knob);  // on top of the slider's other children
    std::weak_ptr<VolumeSlider> weak = vs;
    knob->buttonMode = true;
    knob->on(rt::ev::MouseDown, "press", [weak](rt::Event&) {
        auto s = weak.lock();
        if (!s) return;
        s->mouseOffStage = false;
        s->stage->startDrag(s->knob()->shared_from_this(), s->boundsRect);
        rt::Clip& top = s->stage->root();
        // A stage handler of a slider that is gone takes itself off.
        auto handler = [weak, &top](const std::string& name, auto body) {
            return [weak, &top, name, body](rt::Event& e) {
                auto me = weak.lock();
                if (!me) {
                    top.off(e.type, name);
                    return;
                }
                body(*me, e);
            };
        };
        const std::string id = s->id;
        top.on(rt::ev::MouseUp, "mouseUp" + id,
               handler("mouseUp" + id, [](VolumeSlider& me, rt::Event&) { me.stage->stopDrag(); }));
        // Leaving the stage ends the drag just when an out came with no over after it; a new press
        // clears the flag too.
        top.on(rt::ev::MouseLeave, "mouseLeave" + id, handler("mouseLeave" + id, [](VolumeSlider& me, rt::Event&) {
                   if (me.mouseOffStage) me.stage->stopDrag();
               }));
        top.on(rt::ev::MouseOut, "mouseOut" + id,
               handler("mouseOut" + id, [](VolumeSlider& me, rt::Event&) { me.mouseOffStage = true; }));
        top.on(rt::ev::MouseOver, "mouseOver" + id,
               handler("mouseOver" + id, [](VolumeSlider& me, rt::Event&) { me.mouseOffStage = false; }));
    });
    track->on(rt::ev::Click, "snapTo", [weak](rt::Event& e) {
        auto s = weak.lock();
        if (!s) return;
        const double x = s->clip->globalToLocal(e.stage).x;
        if (rt::Clip* parent = s->clip->parent())
            if (rt::Clip* txt = parent->child("mouse_txt")) txt->setText("Mouse X on slider is: " + numberText(x));
        // Clicks near the ends leave the knob alone: with knobWidth 20 and boundWidth 100, x must
        // lie strictly between them.
        if (x > s->knobWidth && x < s->boundWidth) s->knob()->setX(x);
    });
}

}  // namespace

void registerVolumeSlider(rt::Library& library, rt::Stage& stage) {
    library.setAction("volumeSliderStart", [&stage](rt::Clip& clip) { startVolumeSlider(clip, stage); });
}

}  // namespace tob
