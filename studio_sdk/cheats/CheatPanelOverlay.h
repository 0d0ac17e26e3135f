#pragma once

// The cheat panel as this program shows it: an overlay canvas of its own that survives scene loads,
// with an invisible tap target in the top-left corner (the tap gesture), the development-mode gate
// that decides whether cheats are allowed, and a hidden full-screen panel with the debug text, the
// remote-configuration report and the frame rate, a copy button and a close button. The panel event
// opens it; each view rebuilds its text as the panel opens.

#include "engine/core/Engine.h"
#include "engine/shared_assets/SharedAssets.h"

namespace norrel {

struct CheatPanelOverlay {
    // Builds the overlay; nullptr when either asset is missing.
    static engine::GameObject* Build(engine::Engine& engine, engine::GameEvent* openCheatPanel,
                                     engine::BoolVariable* isCheatsAllowed);
};

} // namespace norrel
