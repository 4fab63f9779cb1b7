#pragma once
// The app's lifecycle as the game sees it: activate and deactivate events, key
// presses with the Back key, ending the app and the system idle mode.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/signal.h"

namespace tob {

// Back is the phone's Back key (Escape on a keyboard). The others are the keys of
// keyboard play: the four answer slots, the hint, the primary button, and moving the focus.
enum class Key { Back, Other, Slot1, Slot2, Slot3, Slot4, Hint, Enter, Space, Tab, ShiftTab };

struct KeyEvent {
    Key key = Key::Other;
    bool defaultPrevented = false;
    void preventDefault() { defaultPrevented = true; }
};

struct LifecycleEvent {
    std::string type;  // "activate" or "deactivate"
};

enum class IdleMode { Normal, KeepAwake };

class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    rt::Signal<LifecycleEvent> activate;
    rt::Signal<LifecycleEvent> deactivate;
    rt::Signal<KeyEvent> keyDown;
    // The keys of keyboard play, after the key-down handlers have seen them as any key.
    rt::Signal<KeyEvent> playKey;

    // Ends the app. The front end (or the driver) is told through onExit.
    virtual void exitApp() {
        ended_ = true;
        if (onExit) onExit();
    }
    virtual void setIdleMode(IdleMode mode) {
        idle_ = mode;
        if (onIdleMode) onIdleMode(mode);
    }
    IdleMode idleMode() const { return idle_; }
    bool ended() const { return ended_; }

    // Front-end side: deliver platform events to the game.
    void sendActivate() {
        LifecycleEvent e{"activate"};
        activate.dispatch(e);
    }
    void sendDeactivate() {
        LifecycleEvent e{"deactivate"};
        deactivate.dispatch(e);
    }
    // Returns whether the game cancelled the key's default action.
    bool sendKey(Key k) {
        // A view of the platform's own on top of the game takes Back first.
        if (k == Key::Back)
            for (auto it = backInterceptors.rbegin(); it != backInterceptors.rend(); ++it)
                if (it->second()) return true;
        KeyEvent e{k, false};
        keyDown.dispatch(e);
        if (k != Key::Back && k != Key::Other) playKey.dispatch(e);
        return e.defaultPrevented;
    }

    std::function<void()> onExit;
    // Views of the platform over the game, by name; the last opened answers Back first.
    std::vector<std::pair<std::string, std::function<bool()>>> backInterceptors;
    void interceptBack(const std::string& name, std::function<bool()> fn) {
        releaseBack(name);
        backInterceptors.push_back({name, std::move(fn)});
    }
    void releaseBack(const std::string& name) {
        std::erase_if(backInterceptors, [&](const auto& e) { return e.first == name; });
    }
    std::function<void(IdleMode)> onIdleMode;

private:
    bool ended_ = false;
    IdleMode idle_ = IdleMode::Normal;
};

struct ScreenFacts {
    double dpi = 160;
    int resolutionX = 1280;
};

// The development log. Lines carry no behaviour; the game keeps no log file.
class DebugLog {
public:
    virtual ~DebugLog() = default;
    virtual void write(const std::string& line) = 0;
};

}  // namespace tob
