#pragma once

// The help screens: the manual (how to play, with its banner in the player's language and a way
// on to the rules) and the rules window. Both close with their back button or the back key. Main
// thread only.

#include "engine/core/Engine.h"
#include "game/screens/PopUpManager.h"

namespace screens {

class HelpScreens {
public:
    void Build(engine::Engine& engine, PopUpManager& windows);
    // ManualScreen: opens the manual.
    void ShowManual();
    // ShowRule: opens the rules window.
    void ShowRule();
    void OnBack() { _windows->Close(); }

    engine::GameObject* ManualWindow() const { return _manual; }
    engine::GameObject* RulesWindow() const { return _rules; }

private:
    engine::GameObject* MakeScreen(const std::string& name, const std::string& headerKey, const std::string& textKey,
                                   const std::string& backName);

    engine::Engine* _engine = nullptr;
    PopUpManager* _windows = nullptr;
    engine::GameObject* _manual = nullptr;
    engine::GameObject* _rules = nullptr;
    bool _bannersPainted = false;
};

} // namespace screens
