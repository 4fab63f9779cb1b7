#pragma once
// The saved store on disk: one small human-readable file per store name in the
// user's data folder. Writes are atomic and durable (write a new file, sync it,
// rename it over the old one, sync the folder). A damaged file is set aside under
// another name and the store opens empty; nothing is destroyed. A file that cannot be
// read (or a damaged one that cannot be set aside) is left alone: the store opens empty
// and never writes over it. A failed write keeps the store dirty, so the next flush
// tries again.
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
    std::string keepCopy() override;

    // When true (the default), commit() only marks the store; flush() writes. The event
    // loop flushes at the end of each handled event.
    bool groupCommits = true;
    std::function<void()> onCommit;  // told of every commit request
    // Told once when progress stops reaching the disk (and again only after it reached it in between).
    std::function<void(const std::string& why)> onNotSaving;
    const std::string& path() const { return path_; }
    bool dirty() const { return dirty_; }
    // A real store is a few kilobytes; anything far larger is not one.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

    static std::string serialize(const std::map<std::string, StoreValue>& values);
    // Throws std::runtime_error with the line number and what is wrong.
    static std::map<std::string, StoreValue> parse(const std::string& text);

private:
    void load();
    void setAside(const std::string& problem);
    std::string freeAsideName() const;
    std::string path_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, StoreValue> values_;
    bool dirty_ = false;
    bool failing_ = false;  // the last flush did not reach the disk and this was told
    std::string blocked_;   // why this store must not write over the file it found; empty when it may
};

class FileStoreProvider : public StoreProvider {
public:
    FileStoreProvider(std::string dataDir, std::function<void(const std::string&)> log)
        : dir_(std::move(dataDir)), log_(std::move(log)) {}
    std::shared_ptr<KeyValueStore> open(const std::string& name) override;
    void flushAll();
    std::function<void()> onCommit;
    std::function<void(const std::string& why)> onNotSaving;
    // The default data folder: $XDG_DATA_HOME/tobrenna or ~/.local/share/tobrenna.
    static std::string defaultDataDir();

private:
    std::string dir_;
    std::function<void(const std::string&)> log_;
    std::map<std::string, std::shared_ptr<FileStore>> open_;
};

}  // namespace tob
