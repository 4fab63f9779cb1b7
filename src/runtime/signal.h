#pragma once
// Named listener lists. A handler is known by its name: attaching a name that is
// already attached changes nothing and keeps its place; a handler detached and
// attached again goes to the end. A dispatch runs the list as it stood when the
// dispatch began, so detaching during a dispatch does not stop the rest of it.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rt {

template <class Arg>
class Signal {
public:
    using Handler = std::function<void(Arg&)>;

    void attach(const std::string& name, Handler fn) {
        if (has(name)) return;
        entries_.push_back({name, std::move(fn)});
    }
    void detach(const std::string& name) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }),
                       entries_.end());
    }
    bool has(const std::string& name) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : entries_) out.push_back(e.name);
        return out;
    }
    void dispatch(Arg& arg) const {
        if (entries_.empty()) return;
        const std::vector<Entry> snapshot = entries_;
        for (const auto& e : snapshot) e.fn(arg);
    }

private:
    struct Entry {
        std::string name;
        Handler fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace rt
