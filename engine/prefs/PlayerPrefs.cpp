#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Paths.h"

#include <mutex>

namespace engine {

namespace {
std::unique_ptr<PrefsStore>& Current() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
std::filesystem::path& NextFile() {
    static std::filesystem::path file;
    return file;
}
} // namespace

std::filesystem::path PlayerPrefs::DefaultFile() {
    return Paths::DataDir() / "prefs.db";
}

PrefsStore& PlayerPrefs::Store() {
    // Reads may come from other threads (the kit's wrappers); the first one opens the store.
    static std::mutex opening;
    std::lock_guard lock(opening);
    auto& store = Current();
    if (!store) store = std::make_unique<PrefsStore>(NextFile().empty() ? DefaultFile() : NextFile());
    return *store;
}

void PlayerPrefs::Reopen(std::filesystem::path file) {
    Current().reset(); // main thread, with no other thread using the store
    NextFile() = std::move(file);
}

} // namespace engine
