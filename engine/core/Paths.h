#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// Where the program keeps its files.
class Paths {
public:
    // The per-user data folder, created on demand: TX_DATA_DIR when set, else
    // $XDG_DATA_HOME/klondike, else ~/.local/share/klondike.
    static std::filesystem::path DataDir();
    // Called once at start: a relative TX_DATA_DIR becomes absolute against the working folder of
    // that moment, so data paths stay the same when the working folder changes later.
    static void MakeDataDirAbsolute();

    // The read-only assets folder: the value given to SetAssetsDir, else TX_ASSETS_DIR when set,
    // else the source tree's assets/ (for a build run from its tree), else assets/ next to the
    // executable.
    static std::filesystem::path AssetsDir();
    static void SetAssetsDir(std::filesystem::path dir); // empty clears the setting

    // The folder of the running executable (empty when it cannot be found).
    static std::filesystem::path ExecutableDir();

    // Keeps a file the program cannot read out of the way instead of overwriting it: renames it to
    // "<name>.unreadable-<UTC time>" (with a number when that is taken) in the same folder. The new
    // path, or nothing when it could not be renamed.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file);
};

} // namespace engine
