#pragma once
// The saved store on disk: one small human-readable file per store name in the
// user's data folder. Writes are atomic and durable (write a new file, sync it,
// rename it over the old one, sync the folder). A damaged file is set aside under
// another name and the store opens empty; nothing is destroyed. A file that cannot be
// read (or a damaged one that cannot be set aside) is left alone: the store opens empty
// and never writes over it. A failed write keeps the store dirty and is tried again:
// at once when there is new progress or a player's event, at the exit, and in between
// only every few seconds, so a failing disk is not hit at every display frame.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "files/safe_file.h"
#include "runtime/duration.h"
#include "store.h"

namespace tob {

// How a store names itself in the lines it logs, so that each message says which store it is about.
struct StoreLabel {
    std::string what;     // "saved progress"
    std::string instead;  // what the player has when the file is not read: "the game starts from the beginning"
    std::string keeps;    // what stops reaching the disk when writes fail: "progress"
    static StoreLabel progress();
    // The label of the store of the given name ("tobrenna-", "tobrenna-settings", ...).
    static StoreLabel forName(const std::string& name);
};

class FileStore : public KeyValueStore {
public:
    // log receives a line when a damaged file is set aside or a write fails.
    FileStore(std::string path, std::function<void(const std::string&)> log, StoreLabel label = StoreLabel::progress());
    std::optional<StoreValue> get(const std::string& key) const override;
    void set(const std::string& key, StoreValue value) override;
    void commit() override;
    void flush() override;
    // The flush at the end of a handled event (nowMs: the event loop's time). After a failed
    // write it tries again only when the game committed since, when retryNext() asked, or
    // kRetryEvery after the last try.
    void flushAfterEvent(double nowMs);
    // The next flushAfterEvent tries a failed write again whatever the time (a player's event).
    void retryNext() { retryDue_ = true; }
    static constexpr rt::Duration kRetryEvery = std::chrono::seconds(5);
    std::map<std::string, StoreValue> all() const override { return values_; }
    std::string keepCopy() override;

    // When true (the default), commit() only marks the store; flush() writes. The event
    // loop flushes at the end of each handled event.
    bool groupCommits = true;
    std::function<void()> onCommit;  // told of every commit request
    // How the file reaches the disk: replaced whole, through a temporary file. Tests put a
    // failing disk here.
    std::function<bool(const std::string& path, const std::string& text, std::string* why)> writeFile =
        writeFileReplacing;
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
    StoreLabel label_;
    std::map<std::string, StoreValue> values_;
    bool dirty_ = false;
    bool failing_ = false;   // the last flush did not reach the disk and this was told
    bool retryDue_ = false;  // a failed write is to be tried at the next flushAfterEvent
    double lastTryMs_ = 0;   // the loop's time of the last flushAfterEvent that wrote or tried
    std::string blocked_;    // why this store must not write over the file it found; empty when it may
};

class FileStoreProvider : public StoreProvider {
public:
    FileStoreProvider(std::string dataDir, std::function<void(const std::string&)> log)
        : dir_(std::move(dataDir)), log_(std::move(log)) {}
    std::shared_ptr<KeyValueStore> open(const std::string& name) override;
    // Writes every store that is dirty now, failed writes included (the exit, the driver's store command).
    void flushAll();
    // At the end of each handled event: see FileStore::flushAfterEvent.
    void flushAfterEvent(double nowMs);
    // After a player's event: failed writes are tried again at the next flushAfterEvent.
    void retryNext();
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
