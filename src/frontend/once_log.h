#pragma once
// Problems the drawing meets (a missing picture or font) are reported once each.
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace tob {

class OnceLog {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit OnceLog(Sink sink) : sink_(std::move(sink)) {}
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Reports line unless something was reported under key already.
    void once(const std::string& key, const std::string& line) {
        if (reported_.insert(key).second && sink_) sink_(line);
    }

private:
    Sink sink_;
    std::set<std::string> reported_;
};

}  // namespace tob
