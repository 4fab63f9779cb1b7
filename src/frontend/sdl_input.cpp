/*
 * Turns one SDL event at a time into calls on the stage and the lifecycle, and tells the caller
 * what came of it: whether the game heard something, whether to draw again and which textures are
 * gone. Between events it remembers the finger acting as pointer, whether the game is deactivated
 * and whether the window was closed. SDL may announce one hiding or showing through several
 * events; the deactivated flag makes a single call of them.
 */
#include "frontend/sdl_input.h"

#include "frontend/window_app.h"

namespace tob {

namespace {

// The keyboard's keys in the game's terms; every other key is Key::Other.
struct KeyMapping {
    // The key's place on the keyboard, not what it types, so the digit row works on layouts that
    // need Shift for digits.
    SDL_Scancode scancode;
    Key key;
};
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_ESCAPE, Key::Back},    {SDL_SCANCODE_AC_BACK, Key::Back}, {SDL_SCANCODE_1, Key::Slot1},
    {SDL_SCANCODE_2, Key::Slot2},        {SDL_SCANCODE_3, Key::Slot3},      {SDL_SCANCODE_4, Key::Slot4},
    {SDL_SCANCODE_KP_1, Key::Slot1},     {SDL_SCANCODE_KP_2, Key::Slot2},   {SDL_SCANCODE_KP_3, Key::Slot3},
    {SDL_SCANCODE_KP_4, Key::Slot4},     {SDL_SCANCODE_H, Key::Hint},       {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_SPACE, Key::Space},  {SDL_SCANCODE_TAB, Key::Tab},
};

}  // namespace

Key gameKey(const SDL_Keysym& k) {
    // Tested by keycode too, so it counts whatever scancode comes with it.
    if (k.sym == SDLK_AC_BACK) return Key::Back;
    for (const KeyMapping& m : kKeys) {
        if (m.scancode != k.scancode) continue;
        // Tab is the only key that Shift changes; Shift with Enter is still Enter.
        if (m.key == Key::Tab && (k.mod & KMOD_SHIFT)) return Key::ShiftTab;
        return m.key;
    }
    return Key::Other;
}

// False when the game was already told: MINIMIZED followed by HIDDEN sends one deactivate, and the
// second event counts as not delivered.
bool SdlInput::deactivate() {
    if (deactivated_) return false;
    deactivated_ = true;
    lifecycle_.sendDeactivate();
    return true;
}

// Needs a deactivate before it, so a window shown for the first time sends no activate.
bool SdlInput::activate() {
    if (!deactivated_) return false;
    deactivated_ = false;
    lifecycle_.sendActivate();
    return true;
}

SdlInput::Outcome SdlInput::translate(const SDL_Event& e, int windowW, int windowH) {
    auto toStage = [&](double wx, double wy) {
        return windowToStage(wx, wy, windowW, windowH, stage_.width(), stage_.height());
    };
    Outcome out;
    switch (e.type) {
        case SDL_QUIT:
            // Nothing sets this back, so closed() stays true from here on.
            closed_ = true;
            lifecycle_.exitApp();
            out.delivered = true;
            break;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. The finger cases below handle those, and
            // taking both would press twice for one tap.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            stage_.pointerMove(toStage(e.motion.x, e.motion.y));
            out.delivered = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const rt::Point p = toStage(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                stage_.pointerDown(p);
            else
                stage_.pointerUp(p);
            out.delivered = true;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger acts as the pointer; others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN) {
                // A finger already holds the pointer, and finger_ must go on naming that one.
                if (fingerDown_) break;
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
            } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                // Also where a second finger ends up after the first has lifted: its moves do
                // nothing until it lifts and presses anew.
                break;
            }
            // SDL gives finger positions as fractions of the window, so they are scaled to the
            // stage directly: 0.5 on a stage 600 wide is 300.
            const rt::Point p{e.tfinger.x * stage_.width(), e.tfinger.y * stage_.height()};
            if (e.type == SDL_FINGERDOWN) {
                stage_.pointerDown(p);
            } else if (e.type == SDL_FINGERMOTION) {
                stage_.pointerMove(p);
            } else {
                fingerDown_ = false;
                stage_.pointerUp(p);
                // A lifted finger points at nothing: what it was over hears the pointer
                // leave, as it would when a mouse moved away, so no hover look stays behind.
                stage_.pointerLeave();
            }
            out.delivered = true;
            break;
        }
        case SDL_KEYDOWN:
            // A key held down repeats; the game hears one key for each press.
            if (e.key.repeat) break;
            lifecycle_.sendKey(gameKey(e.key.keysym));
            out.delivered = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The drawing device lost what was drawn into textures (or all textures):
            // they are made again on the next draw.
            out.texturesLost = true;
            // A device reset loses every texture, a targets reset only those that were drawn into;
            // texturesLost is set for both.
            out.everythingLost = e.type == SDL_RENDER_DEVICE_RESET;
            out.redraw = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.delivered = deactivate();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.delivered = activate();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_LEAVE:
                    stage_.pointerLeave();
                    out.delivered = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    out.delivered = deactivate();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    // Asked for even when activate() has nothing to do, since the window's pixels
                    // may be gone either way.
                    out.redraw = true;
                    out.delivered = activate();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.redraw = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace tob
