#pragma once
// The library of clip definitions read from the content, and the named actions
// that content frame scripts may call ("call NAME").
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "clip_def.h"

namespace rt {

class Clip;

struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Library {
public:
    using Action = std::function<void(Clip&)>;

    // Reads every definition of a content file (JSON with comments). Throws ContentError
    // naming the file, the definition and what is wrong. The file is read without blocking
    // (a FIFO or a device there is refused) and only up to kMaxFileBytes.
    void loadFile(const std::string& path);
    void loadText(const std::string& text, const std::string& sourceName);
    // loadFile a little at a time, for a caller that must not hold its thread for long:
    // the file is read at once, the step returned finds its definitions at its first
    // call and reads the next of them, some bytesPerStep of the file's text, at each
    // call after; it returns true once all are in.
    // The same definitions as loadFile, and the same errors (a file it cannot split by
    // its definitions is read whole, at the first step).
    std::function<bool()> loadFileInSteps(const std::string& path, std::size_t bytesPerStep);
    void add(ClipDef def);
    // Throws ContentError when a child names an unknown clip, a clip contains itself,
    // directly or through others (naming the files and the clips), or a clip's frame scripts
    // send it from frame to frame in a loop, or clips nest more than kMaxNesting deep. Safe
    // before any action is registered.
    void checkStructure() const;
    const ClipDef* find(const std::string& name) const;
    const ClipDef& get(const std::string& name) const;  // throws ContentError when absent
    // Every child's definition exists and every scripted call has an action.
    void checkComplete() const;

    void setAction(const std::string& name, Action fn) { actions_[name] = std::move(fn); }
    void runAction(const std::string& name, Clip& clip) const;

    // Where an unknown action or script error is reported.
    std::function<void(const std::string&)> onError;

    // What art may hold: frames per timeline, any other number's size, how deep values nest
    // in a file (objects and lists), how deep clips nest in clips, and a file's size.
    static constexpr int kMaxFrames = 100000;
    static constexpr double kMaxNumber = 1e6;
    static constexpr int kMaxJsonDepth = 64;
    static constexpr std::size_t kMaxNesting = 64;
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

private:
    std::map<std::string, std::unique_ptr<ClipDef>> defs_;
    std::map<std::string, Action> actions_;
};

}  // namespace rt
