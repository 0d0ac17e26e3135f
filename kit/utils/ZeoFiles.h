#pragma once

// Directory helpers.

#include <filesystem>
#include <functional>
#include <string>

namespace kit {

class ZeoFiles {
public:
    using Handler = std::function<void(const std::filesystem::path&)>;

    // When the directory exists: fileHandler for each file in it, then for each subdirectory the
    // recursion into it followed by directoryHandler for it. Either handler may be empty.
    static void HandleRecursively(const std::filesystem::path& directory, const Handler& fileHandler,
                                  const Handler& directoryHandler);
    // Creates the directory (or, with isFile, the directory holding the file) and its missing parents.
    static void PrepareDirectories(const std::filesystem::path& path, bool isFile);
    // Deletes the directory with everything in it, and its "<dir>.meta" file when there is one.
    // Only directories inside the app's data folder are deleted: a path with "..", one that lies
    // outside the folder once links are resolved, or the folder itself is refused (an error on the
    // console, false). Links inside are removed as links; what they point at is left alone.
    static bool DeleteDirectoryRecursively(const std::filesystem::path& dirPath);
    // The path up to its last "." when its last segment has an extension; otherwise the path.
    static std::string GetWithoutExtension(const std::string& path);
};

} // namespace kit
