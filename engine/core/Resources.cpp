/*
 * Turns a resource name into text, from memory when an entry has that exact name, else from the
 * first matching file under the root. LoadText and Exists check the name before either lookup, so
 * FindFile can join it to the root without checks of its own. Loaded assets are copies, so later
 * AddText or RemoveText calls leave them unchanged.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Paths.h"

namespace engine {

std::filesystem::path Resources::Root() const {
    return _root.empty() ? Paths::AssetsDir() : _root;
}

bool Resources::IsValidName(std::string_view name) {
    // A NUL would cut the path short once it reaches the operating system, and a backslash is a
    // separator on some platforms.
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return false;
    std::filesystem::path path{std::string(name)};
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    // Compared part by part, so "a..b" passes while "a/../b" does not.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

bool Resources::IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t partStart = 0;
    // Runs one past the end so the last part is checked like the others. For "a//b" the second
    // slash finds partStart at 2 and an empty part, which is refused.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

// A name is looked up as given, then with these extensions.
constexpr const char* kExtensions[] = {"", ".json", ".txt", ".csv", ".bytes"};

std::optional<std::filesystem::path> Resources::FindFile(std::string_view name) const {
    const std::filesystem::path root = Root();
    for (const char* extension : kExtensions) {
        // The extension is appended, not swapped in: "v1.2" is tried as it stands and then as
        // "v1.2.json".
        std::filesystem::path candidate = root / (std::string(name) + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<TextAsset> Resources::LoadText(std::string_view name, std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<TextAsset> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!IsValidName(name)) return fail("invalid resource name \"" + std::string(name) + "\"");
    // Extensions are not tried in memory: text added as "Configs" is not found there as
    // "Configs.json".
    if (auto found = _memory.find(name); found != _memory.end()) return TextAsset{std::string(name), {}, found->second};
    auto path = FindFile(name);
    if (!path) {
        // Named like the asset but not a file: say so rather than "not found".
        for (const char* extension : kExtensions) {
            const std::filesystem::path candidate = Root() / (std::string(name) + extension);
            std::error_code ec;
            if (std::filesystem::is_directory(candidate, ec))
                return fail("resource \"" + std::string(name) + "\" is a folder, not a file: " + candidate.string());
        }
        return fail("resource \"" + std::string(name) + "\" not found in " + Root().string());
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail("resource \"" + std::string(name) + "\" is not readable: " + path->string());
    std::ostringstream text;
    // An empty file sets failbit on text, not on in, so it loads as empty text.
    text << in.rdbuf();
    if (in.bad()) return fail("resource \"" + std::string(name) + "\" could not be read: " + path->string());
    return TextAsset{std::string(name), *path, text.str()};
}

bool Resources::Exists(std::string_view name) const {
    return IsValidName(name) && (_memory.count(name) > 0 || FindFile(name).has_value());
}

void Resources::AddText(std::string name, std::string text) {
    // Replaces any earlier text of that name; the name must pass IsValidName for LoadText to reach
    // it.
    _memory[std::move(name)] = std::move(text);
}

void Resources::RemoveText(std::string_view name) {
    if (auto found = _memory.find(name); found != _memory.end()) _memory.erase(found);
}

} // namespace engine
