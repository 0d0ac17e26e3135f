/*
 * Picks the data folder from the first environment variable that is set and not empty, ending with
 * a folder under the working directory; it creates nothing.
 */
#include "engine/prefs/DataFolder.h"

#include <cstdlib>

namespace engine {

std::filesystem::path PrefsDataFolder() {
    if (const char* dir = std::getenv("TX_DATA_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "klondike";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "klondike";
    return std::filesystem::path(".") / "klondike-data";
}

} // namespace engine
