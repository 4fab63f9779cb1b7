#pragma once
// The saved store on disk: one small human-readable file per store name in the
// user's data folder. Writes are atomic and durable (write a new file, sync it,
// rename it over the old one, sync the folder). A damaged file is set aside under
// another name and the store opens empty; nothing is destroyed.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "store.h"

namespace tob {

class FileStore : public KeyValueStore {
public:
    // log receives a line when a damaged file is set aside or a write fails.
    FileStore(std::string path, std::function<void(const std::string&)> log);
    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override;
    void commit() override;
    void flush() override;
    std::map<std::string, StoreValue> all() const override { return values_; }

    // When true (the default), commit() only marks the store; flush() writes. The event
    // loop flushes at the end of each handled event.
    bool groupCommits = true;
    std::function<void()> onCommit;  // told of every commit request
    const std::string& path() const { return path_; }

    static std::string serialize(const std::map<std::string, StoreValue>& values);
    // Throws std::runtime_error with the line number and what is wrong.
    static std::map<std::string, StoreValue> parse(const std::string& text);

private:
    void load();
    std::string path_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, StoreValue> values_;
    bool dirty_ = false;
};

class FileStoreProvider : public StoreProvider {
public:
    FileStoreProvider(std::string dataDir, std::function<void(const std::string&)> log)
        : dir_(std::move(dataDir)), log_(std::move(log)) {}
    std::shared_ptr<KeyValueStore> open(const std::string& name) override;
    void flushAll();
    std::function<void()> onCommit;
    // The default data folder: $XDG_DATA_HOME/tobrenna or ~/.local/share/tobrenna.
    static std::string defaultDataDir();

private:
    std::string dir_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, std::shared_ptr<FileStore>> open_;
};

}  // namespace tob
