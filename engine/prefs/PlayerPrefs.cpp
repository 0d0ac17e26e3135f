#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Paths.h"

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

std::filesystem::path PlayerPrefs::DefaultFile() { return Paths::DataDir() / "prefs.db"; }

PrefsStore& PlayerPrefs::Store() {
    auto& store = Current();
    if (!store)
        store = std::make_unique<PrefsStore>(NextFile().empty() ? DefaultFile() : NextFile());
    return *store;
}

void PlayerPrefs::Reopen(std::filesystem::path file) {
    Current().reset();
    NextFile() = std::move(file);
}

} // namespace engine
