/*
 * Confines file paths to one root folder and swaps a file's content in a single step.
 * ResolveInside makes both root and path canonical, then has IsInside compare them part by part;
 * ResolveInsideDataFolder does the same with the app's data folder as root. ReplaceFileContent
 * makes no check of its own, so callers pass it the path a resolver returned. Failures come back
 * as an empty optional or false, with the reason in `error` when the caller supplied one.
 */
#include "kit/settings/DataPath.h"

#include "engine/core/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace kit {
namespace {

// Compares whole components, so root "/a/data" does not match "/a/database". A path equal to the
// root also yields true, which is why ResolveInside tests for that case itself.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue; // a trailing separator
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, const std::filesystem::path& path,
                                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::filesystem::path> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (path.empty()) return fail("empty path");
    // Tested per component and before any resolving: "a/../b" is refused although it would stay
    // inside, while a file named "a..b" passes.
    for (const auto& part : path)
        if (part == "..") return fail("path with '..' refused: " + path.string());
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, so a file about to be
    // created can be resolved too.
    auto canonicalRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return fail("data folder not available");
    auto absolute = path.is_absolute() ? path : canonicalRoot / path;
    // Resolves every link along the portion that exists, the file itself included.
    auto canonical = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) return fail("path cannot be resolved: " + path.string());
    if (!IsInside(canonicalRoot, canonical) || canonical == canonicalRoot)
        return fail("path outside the data folder refused: " + path.string());
    // A link still standing in the resolved path is one whose target does not exist; where it
    // would lead cannot be vouched for.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(canonical, ec)))
        return fail("path through a dangling link refused: " + path.string());
    return canonical;
}

std::optional<std::filesystem::path> ResolveInsideDataFolder(const std::filesystem::path& path, std::string* error) {
    return ResolveInside(engine::Paths::DataDir(), path, error);
}

bool ReplaceFileContent(const std::filesystem::path& checkedPath, std::string_view content, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    // The outcome is not examined here: if the folder is still missing, the open below fails and
    // reports it.
    std::filesystem::create_directories(checkedPath.parent_path(), ec);
    std::random_device rd;
    auto temp = checkedPath;
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system. For "a.json" the name looks like "a.json.tmp123".
    temp += ".tmp" + std::to_string(rd());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot write " + checkedPath.string());
    bool ok = true;
    // One write may take only part of the data: with 10 bytes and a first result of 4, the next
    // call offers the remaining 6. An interrupted call is repeated, and empty content skips the
    // loop and leaves an empty file.
    for (std::size_t done = 0; ok && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // close stands first so that the descriptor is released even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        std::filesystem::rename(temp, checkedPath, ec);
        ok = !ec;
    }
    // The rename is the last step, so after a failure the old content is still in place and only
    // the temporary file has to go.
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + checkedPath.string());
    }
    return true;
}

} // namespace kit
