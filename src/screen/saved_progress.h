#pragma once
// The saved progress store "tobrenna-", opened by each title screen set-up: each part
// that keeps a number of the player's place in the game writes it here at once.
#include <memory>
#include <string>

#include "platform/store.h"

namespace tob {

class SavedProgress {
public:
    static constexpr const char* kStoreName = "tobrenna-";

    explicit SavedProgress(StoreProvider& stores) : stores_(stores) {}

    void open() { cookie = stores_.open(kStoreName); }
    // Writes and commits one number; nothing before the store is open.
    void storeNumber(const std::string& key, double value) {
        if (!cookie) return;
        cookie->set(key, value);
        cookie->commit();
    }

    std::shared_ptr<KeyValueStore> cookie;

private:
    StoreProvider& stores_;
};

}  // namespace tob
