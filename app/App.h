#pragma once

// The game program: start-up (required assets, services), the scenes, the backends and the frame
// loop. main() only parses the command line and picks the backends.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "kit/startup/AppInit.h"

namespace app {

struct AppOptions {
    bool headless = false; // no window: every frame advances 1/fps of time without waiting
    long frames = -1;      // stop after this many frames (< 0: run until quit)
    std::string assetsDir; // empty: the default assets folder (engine::Paths::AssetsDir)
    double fps = 60;
    bool offline = false;   // the device reports no network reachability
    bool demo = false;      // the demonstration scene of the presentation layer instead of the game
    std::string screenshot; // save the last frame as this PNG file (headless: 30 frames unless --frames)
    int draw = 0;           // 1 or 3: the draw mode of the next new game (0: the stored setting)
    int deal = -1;          // the library deal of the next new game (< 0: the usual choice)
    bool autoplay = false;  // play the game to its end through the deal's solution, then exit
    int autoplaySteps = -1; // play this many solution steps, then hold
};

// Something plugged into the engine (window, renderer, input, audio) for as long as it lives.
class AppBackend {
public:
    virtual ~AppBackend() = default;
    // Saves the last frame drawn as a PNG file; false when the backend draws nothing.
    virtual bool SaveScreenshot(const std::string& /*file*/) { return false; }
};
using BackendFactory = std::function<std::unique_ptr<AppBackend>(engine::Engine&, std::string* error)>;

// Runs the program; returns the exit code: 0 after a normal end, 2 when a required asset is
// missing or unreadable or start-up fails, 1 when the backends cannot be made; after automated play
// 0 for a won game and 3 for a game that ended without a win. Messages for the
// user go to `err`.
int Run(const AppOptions& options, const BackendFactory& backends, std::ostream& err);

// The services in their declaration order (ServiceTable.cpp).
std::vector<kit::ServiceEntry> ServiceTable();

// The assets the program cannot start without (checked before anything else runs).
const std::vector<std::string>& RequiredAssets();

// The scenes in build order; build index 0 is the first scene.
void RegisterScenes(engine::Engine& engine, const AppOptions& options = {});

} // namespace app
