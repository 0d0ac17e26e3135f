#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A text resource: what Resources::LoadText returns.
struct TextAsset {
    std::string name;
    std::filesystem::path path; // empty for a resource added in memory
    std::string text;
};

// Text resources by name. A name is a relative path under the assets folder without extension
// ("Configs", "Deals/draw1"); the file found is the name itself, else the name with .json, .txt,
// .csv or .bytes. Names that are absolute or climb out of the folder ("..") are refused.
class Resources {
public:
    // An empty root means Paths::AssetsDir(), looked up at each load.
    explicit Resources(std::filesystem::path root = {}) : _root(std::move(root)) {}

    void SetRoot(std::filesystem::path root) { _root = std::move(root); }
    std::filesystem::path Root() const;

    // The resource, or empty with a message in *error naming the resource and the reason
    // (not found, unreadable, invalid name).
    std::optional<TextAsset> LoadText(std::string_view name, std::string* error = nullptr) const;
    bool Exists(std::string_view name) const;

    // A resource held in memory; it takes precedence over a file of the same name.
    void AddText(std::string name, std::string text);
    void RemoveText(std::string_view name);

    static bool IsValidName(std::string_view name);
    // Stricter, for sprites, fonts and clips whose names are joined to a folder: parts of letters,
    // digits, '_', '-' and '.' between single '/', never "." or "..", never absolute.
    static bool IsPlainName(std::string_view name);

private:
    std::optional<std::filesystem::path> FindFile(std::string_view name) const;

    std::filesystem::path _root;
    std::map<std::string, std::string, std::less<>> _memory;
};

} // namespace engine
