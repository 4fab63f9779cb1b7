#pragma once
// Named listener lists. A handler is known by its name: attaching a name that is
// already attached changes nothing and keeps its place; a handler detached and
// attached again goes to the end. A dispatch runs the list as it stood when the
// dispatch began, so detaching during a dispatch does not stop the rest of it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

template <class Arg>
class Signal {
public:
    using Handler = std::function<void(Arg&)>;

    void attach(const std::string& name, Handler fn) {
        if (has(name)) return;
        auto next = std::make_shared<List>(list());
        next->push_back({name, std::move(fn)});
        entries_ = std::move(next);
    }
    void detach(const std::string& name) {
        if (!has(name)) return;
        auto next = std::make_shared<List>(list());
        next->erase(std::remove_if(next->begin(), next->end(), [&](const Entry& e) { return e.name == name; }),
                    next->end());
        entries_ = std::move(next);
    }
    bool has(const std::string& name) const {
        return std::any_of(list().begin(), list().end(), [&](const Entry& e) { return e.name == name; });
    }
    bool empty() const { return list().empty(); }
    void clear() { entries_.reset(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : list()) out.push_back(e.name);
        return out;
    }
    void dispatch(Arg& arg) const {
        if (!entries_) return;
        // The list as it stands now; changes during the dispatch make a new list, not this one.
        const std::shared_ptr<const List> snapshot = entries_;
        for (const auto& e : *snapshot) e.fn(arg);
    }

private:
    struct Entry {
        std::string name;
        Handler fn;
    };
    using List = std::vector<Entry>;
    const List& list() const {
        static const List none;
        return entries_ ? *entries_ : none;
    }
    // Never changed in place, only replaced: a dispatch (many every display frame) holds its
    // list without copying the handlers.
    std::shared_ptr<const List> entries_;
};

}  // namespace rt
