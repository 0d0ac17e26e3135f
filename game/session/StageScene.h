#pragma once

// The game scene "Stage": the table, the board, the controller, the resume, the list player, the
// game flow, automated play and a minimal status bar with the game's actions (new game, restart,
// undo, hint, solution replay with its speeds, auto-complete) until the HUD takes their place.

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "game/session/Autoplay.h"
#include "game/session/GameController.h"
#include "game/session/GameHud.h"
#include "game/session/SessionPorts.h"

namespace session {

class BoardView;
class ContinueModeGame;
class GameFlowDispatcher;
class SmartOrientationStage;

struct StageOptions {
    SessionServices services;
    GameOptions game;
    AutoplayOptions autoplay;
    bool paintArt = true; // paint the card art (not needed when nothing is drawn)
    bool showControls = true;
#ifdef NDEBUG
    bool debugHarness = false; // the board and model consistency check (debug builds)
#else
    bool debugHarness = true;
#endif
    std::function<void(const std::string&)> out; // lines of automated play (default: standard output)
    // The HUD over the board, made under the canvas (none: the minimal status line and action bar).
    // It may keep the controller, which is set up right after.
    std::function<IGameHud*(engine::GameObject* canvas, GameController* controller)> makeHud;
    // The banner strip's height in screen pixels, kept free at the bottom (none: the kit's banner
    // height source).
    std::function<float()> bannerHeight;
};

struct StageObjects {
    GameController* controller = nullptr;
    BoardView* board = nullptr;
    ContinueModeGame* resume = nullptr;
    GameFlowDispatcher* flow = nullptr;
    Autoplay* autoplay = nullptr;
    SmartOrientationStage* layout = nullptr;
};

inline constexpr const char* kStageScene = "Stage";

// Builds the objects of the game scene in the engine's active scene.
StageObjects BuildStage(engine::Engine& engine, const StageOptions& options);
// The objects of the loaded game scene (all null when it is not loaded).
StageObjects FindStage(engine::Engine& engine);

} // namespace session
