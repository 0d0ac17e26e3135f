#pragma once

// File helpers that write or delete take only paths inside the app's data folder: the canonical
// form of the path (links resolved) must lie inside the canonical data folder, and a path with a
// ".." part is refused outright. A relative path is taken relative to the data folder.

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

// The checked absolute path, or no value with `error` saying why.
std::optional<std::filesystem::path> ResolveInsideDataFolder(const std::filesystem::path& path,
                                                             std::string* error = nullptr);
// The same against an explicit root (tests, tools).
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, const std::filesystem::path& path,
                                                   std::string* error = nullptr);

// Replaces the file's content: written to a temporary file beside it, then renamed over it, so a
// link planted at the path is replaced rather than followed. The path must already be checked.
bool ReplaceFileContent(const std::filesystem::path& checkedPath, std::string_view content,
                        std::string* error = nullptr);

} // namespace kit
