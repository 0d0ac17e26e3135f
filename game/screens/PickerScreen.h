#pragma once

// The appearance pickers: the table backgrounds, the card backs and the card-face styles, each a
// window of entries (the pictures drawn by the game's art) of which the chosen one is marked. A
// tap chooses an entry at once; back closes the window and keeps the choice. Main thread only.

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Sprite.h"
#include "game/screens/PopUpManager.h"
#include "game/screens/SettingsControls.h"

namespace screens {

enum class PickerKind {
    PlayBackground,
    CardBack,
    CardFace
};

class PickerScreen {
public:
    // pictures: the entries' pictures, asked when the window first opens (a missing picture shows
    // a plain tile). onChoice runs after every choice (the board shows it).
    void Build(engine::Engine& engine, PopUpManager& windows, PickerKind kind,
               std::function<std::vector<engine::SpritePtr>()> pictures, std::function<void()> onChoice);
    // Opens the window; onClosed runs when it is hidden.
    void Open(std::function<void()> onClosed);
    void GeneralClick(int spriteIndex);
    void OnBack();

    engine::GameObject* Window() const { return _window; }
    int Count() const { return static_cast<int>(_panelControl.size()); }
    const PanelControl* Entry(int index) const;

    // The settings field the picker chooses.
    static int& Setting(PickerKind kind);
    // How many pictures the kind has.
    static int PictureCount(PickerKind kind);

private:
    void SpawnPanels(const std::vector<engine::SpritePtr>& spriteList);

    engine::Engine* _engine = nullptr;
    PopUpManager* _windows = nullptr;
    PickerKind _kind = PickerKind::PlayBackground;
    engine::GameObject* _window = nullptr;
    engine::GameObject* _parentConteinerRT = nullptr;
    std::vector<PanelControl*> _panelControl;
    std::function<std::vector<engine::SpritePtr>()> _pictures;
    std::function<void()> _onChoice;
};

} // namespace screens
