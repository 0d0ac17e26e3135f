#pragma once

// Files the desktop stand-in of the phone keeps in the app's data folder.

#include <filesystem>
#include <string_view>

namespace engine {

// The app's persistent data folder (created when missing).
std::filesystem::path DeviceDataFolder();

// Writes the whole file through a temporary file and a rename, so a crash never leaves half a file.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content);

} // namespace engine
