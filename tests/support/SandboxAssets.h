#pragma once

// The game's assets for a run against a sandbox on a port of its own: every file of the source
// tree's assets/ linked into a folder, and a copy of Configs.json with every address of the
// development sandbox (http://127.0.0.1:8080: region detection, connectivity probes) pointed at
// the given base URL.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sandboxtest {

inline std::filesystem::path AssetsPointingAt(const std::filesystem::path& folder, const std::string& baseUrl) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path source = std::filesystem::path(TX_SOURCE_DIR) / "assets";
    for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.path().filename() != "Configs.json")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    std::stringstream configs;
    configs << std::ifstream(source / "Configs.json").rdbuf();
    std::string text = configs.str();
    const std::string development = "http://127.0.0.1:8080";
    for (std::size_t at = text.find(development); at != std::string::npos;
         at = text.find(development, at + baseUrl.size()))
        text.replace(at, development.size(), baseUrl);
    std::ofstream(folder / "Configs.json") << text;
    return folder;
}

} // namespace sandboxtest
