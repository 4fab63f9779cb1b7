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
    // naming the file, the definition and what is wrong.
    void loadFile(const std::string& path);
    void loadText(const std::string& text, const std::string& sourceName);
    void add(ClipDef def);
    // Throws ContentError when a child names an unknown clip, a clip contains itself,
    // directly or through others (naming the files and the clips), or a clip's frame scripts
    // send it from frame to frame in a loop. Safe before any action is registered.
    void checkStructure() const;
    const ClipDef* find(const std::string& name) const;
    const ClipDef& get(const std::string& name) const;  // throws ContentError when absent
    // Every child's definition exists and every scripted call has an action.
    void checkComplete() const;

    void setAction(const std::string& name, Action fn) { actions_[name] = std::move(fn); }
    void runAction(const std::string& name, Clip& clip) const;

    // Where an unknown action or script error is reported.
    std::function<void(const std::string&)> onError;

private:
    std::map<std::string, std::unique_ptr<ClipDef>> defs_;
    std::map<std::string, Action> actions_;
};

}  // namespace rt
