#pragma once
// A persistent key/value store opened by name, holding numbers and lists of
// numbers, with an explicit commit.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tob {

using StoreValue = std::variant<double, std::vector<double>>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<StoreValue> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, StoreValue value) = 0;
    // Asks for everything to reach storage. Commits made while one event is handled
    // may be grouped into one write at the end of that event (see flush).
    virtual void commit() = 0;
    // Writes what is pending now.
    virtual void flush() = 0;
    virtual std::map<std::string, StoreValue> all() const = 0;
    // Keeps a copy of what is in storage now beside it, before repairs are written;
    // returns where, or nothing when there is nothing to copy.
    virtual std::string keepCopy() { return {}; }
};

class StoreProvider {
public:
    virtual ~StoreProvider() = default;
    // The same store object for the same name during one run.
    virtual std::shared_ptr<KeyValueStore> open(const std::string& name) = 0;
};

}  // namespace tob
