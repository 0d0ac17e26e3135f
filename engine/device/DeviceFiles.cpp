/*
 * Replaces whole files for the device code: the content goes to a neighbour with .tmp added to its
 * name, which is then renamed over the target.
 */
#include "engine/device/DeviceFiles.h"

#include "engine/core/Paths.h"

#include <fstream>
#include <system_error>

namespace engine {

std::filesystem::path DeviceDataFolder() {
    std::filesystem::path folder = Paths::DataDir();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::error_code error;
    // A failure here is not tested on its own; the open below then fails and returns false.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        // The block closes the stream before the rename, which Windows refuses for a file still
        // open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, file, error);
    return !error;
}

} // namespace engine
