#pragma once

#include <filesystem>

namespace engine {

// The folder of the app's persistent data: TX_DATA_DIR when set, else the XDG data folder.
std::filesystem::path PrefsDataFolder();

} // namespace engine
