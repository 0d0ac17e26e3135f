/*
 * Walks, creates and deletes directories and trims extensions from path strings. Deletion is the
 * guarded part: the path must first pass ResolveInsideDataFolder, then the link test, and only
 * then does RemoveTree empty it from the bottom up. File system errors are taken as error codes,
 * not exceptions.
 */
#include "kit/utils/ZeoFiles.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "kit/settings/DataPath.h"

#include <system_error>

namespace kit {
namespace fs = std::filesystem;

namespace {

// Removes a directory tree without following links: a link is removed as a link.
bool RemoveTree(const fs::path& directory) {
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        // symlink_status describes the link itself; status would describe its target and lead the
        // recursion out of the tree.
        const auto status = fs::symlink_status(entry, error);
        if (error) return false;
        if (fs::is_directory(status)) {
            if (!RemoveTree(entry)) return false;
        } else if (!fs::remove(entry, error)) {
            return false;
        }
    }
    // A failed increment also ends the loop, so the error must be told apart from a normal end
    // before the directory is removed.
    if (error) return false;
    return fs::remove(directory, error) && !error;
}

} // namespace

void ZeoFiles::HandleRecursively(const fs::path& directory, const Handler& fileHandler,
                                 const Handler& directoryHandler) {
    std::error_code error;
    if (!fs::is_directory(directory, error)) return;
    // The entries are collected before any handler runs, so a handler may delete or add files
    // without disturbing the iteration.
    std::vector<fs::path> files;
    std::vector<fs::path> directories;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            directories.push_back(it->path());
        else
            files.push_back(it->path());
    }
    for (const auto& file : files)
        if (fileHandler) fileHandler(file);
    for (const auto& sub : directories) {
        HandleRecursively(sub, fileHandler, directoryHandler);
        if (directoryHandler) directoryHandler(sub);
    }
}

void ZeoFiles::PrepareDirectories(const fs::path& path, bool isFile) {
    const fs::path directory = isFile ? path.parent_path() : path;
    // A bare file name has no parent path, so there is nothing to create.
    if (directory.empty()) return;
    std::error_code error;
    fs::create_directories(directory, error);
}

bool ZeoFiles::DeleteDirectoryRecursively(const fs::path& dirPath) {
    std::string why;
    const auto checked = ResolveInsideDataFolder(dirPath, &why);
    if (!checked) {
        engine::Log::Error("[ZeoFiles] refused to delete: " + why);
        return false;
    }
    std::error_code error;
    // A link to a directory is not the directory: it is refused rather than followed.
    const fs::path given = dirPath.is_absolute() ? dirPath : engine::Paths::DataDir() / dirPath;
    const auto status = fs::symlink_status(given, error);
    if (fs::is_symlink(status)) {
        engine::Log::Error("[ZeoFiles] refused to delete: a link, not a directory: " + dirPath.string());
        return false;
    }
    // A directory that does not exist counts as deleted (true); a plain file is left alone and
    // gives false.
    if (error || !fs::is_directory(status)) return !fs::exists(status);
    if (!RemoveTree(*checked)) {
        engine::Log::Error("[ZeoFiles] could not delete " + dirPath.string());
        return false;
    }
    fs::path meta = *checked;
    // += appends without a separator: "levels" becomes "levels.meta", a sibling of the directory.
    // Failing to remove it does not change the result.
    meta += ".meta";
    if (ResolveInsideDataFolder(meta) && fs::is_regular_file(fs::symlink_status(meta, error))) fs::remove(meta, error);
    return true;
}

std::string ZeoFiles::GetWithoutExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, and a final dot starts no extension:
    // "a.b/c" and "name." come back whole, "a/b.tar.gz" becomes "a/b.tar".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return path;
    return path.substr(0, dot);
}

} // namespace kit
