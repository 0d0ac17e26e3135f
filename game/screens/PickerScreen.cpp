/*
 * Shows the styles of one kind as a grid of three columns and lets a tap choose among them. Build
 * makes an empty window; the entries are created at the first opening and reused afterwards. An
 * entry's index is also the value written to the settings field, so the order of the pictures must
 * match the numbering of the styles. A tap changes the live setting and tells the owner at once,
 * while storing waits until the window is hidden.
 */
#include "game/screens/PickerScreen.h"

#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/screens/Widgets.h"
#include "game/session/GameSettings.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Sound.h"

namespace screens {

using namespace engine;
using session::GameSettings;

namespace {

// The names must differ: the stack recognises an open window by its name, so two pickers sharing
// one would count as the same window.
const char* WindowName(PickerKind kind) {
    switch (kind) {
    case PickerKind::CardBack:
        return "CardBackScreen";
    case PickerKind::CardFace:
        return "CardFaceScreen";
    default:
        return "PlayBackgroundScreen";
    }
}

const char* HeaderKey(PickerKind kind) {
    switch (kind) {
    case PickerKind::CardBack:
        return "txt_settings_card_back";
    case PickerKind::CardFace:
        return "txt_settings_card_face";
    default:
        return "txt_settings_background";
    }
}

// Entry cells in canvas units, shaped like their pictures.
Vector2 CellSize(PickerKind kind) {
    // Three columns with gaps of 36 need 3 * 270 + 2 * 36 = 882 units for backgrounds and 720 for
    // cards.
    return kind == PickerKind::PlayBackground ? Vector2{270, 480} : Vector2{216, 300};
}

} // namespace

// Returns a reference to the live settings field, so an assignment through it is the choice
// itself.
int& PickerScreen::Setting(PickerKind kind) {
    GameSettings& s = GameSettings::Instance();
    switch (kind) {
    case PickerKind::CardBack:
        return s.visualCardBacksSet;
    case PickerKind::CardFace:
        return s.visualCardFacesSet;
    default:
        return s.visualPlayBackgroundSet;
    }
}

int PickerScreen::PictureCount(PickerKind kind) {
    switch (kind) {
    case PickerKind::CardBack:
        return gameui::kBackStyles;
    case PickerKind::CardFace:
        return gameui::kFaceStyles;
    default:
        return gameui::kBackgroundStyles;
    }
}

void PickerScreen::Build(Engine& engine, PopUpManager& windows, PickerKind kind,
                         std::function<std::vector<SpritePtr>()> pictures, std::function<void()> onChoice) {
    _engine = &engine;
    _windows = &windows;
    _kind = kind;
    _pictures = std::move(pictures);
    _onChoice = std::move(onChoice);
    NodeBuilder window = ScreenWindow(engine, WindowName(kind), windows.Holder(), HeaderKey(kind));
    _window = window;
    NodeBuilder entries = window.Child("Entries").Anchors({0, 0}, {1, 1}).Size({-60, -340}).Position({0, 10});
    auto* grid = entries.Object()->AddComponent<GridLayoutGroup>();
    grid->cellSize = CellSize(kind);
    grid->spacing = {36, 36};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    _parentConteinerRT = entries;
    BottomButton(engine, "ButtonPickerBack", _window, "txt_back", 2, 70, [this] { OnBack(); });
    _window->SetActive(false);
}

void PickerScreen::Open(std::function<void()> onClosed) {
    if (_panelControl.empty()) {
        std::vector<SpritePtr> pictures = _pictures ? _pictures() : std::vector<SpritePtr>{};
        // With no pictures, each style still gets an entry with a null picture, so it can be
        // chosen all the same.
        if (pictures.empty()) pictures.assign(static_cast<size_t>(PictureCount(_kind)), nullptr);
        SpawnPanels(pictures);
    }
    int current = Setting(_kind);
    // Marked anew at each opening, since the setting may have changed meanwhile. A value outside
    // the entries marks none.
    for (int i = 0; i < Count(); ++i) _panelControl[static_cast<size_t>(i)]->SetActive(i == current);
    // The choice is kept however the window closes (its back button or the back key).
    _windows->Show(_window, Direction::FromLeft, [onClosed = std::move(onClosed)] {
        // Stored first, so onClosed runs with the choice already kept.
        session::PlayerPrefAPI::Set();
        if (onClosed) onClosed();
    });
}

void PickerScreen::SpawnPanels(const std::vector<SpritePtr>& spriteList) {
    UiBuilder ui(*_engine);
    _panelControl.clear();
    for (int i = 0; i < static_cast<int>(spriteList.size()); ++i) {
        NodeBuilder entry =
            ui.Node("Entry" + std::to_string(i), _parentConteinerRT).Image(nullptr, Color(1, 1, 1, 0.12f));
        entry.Button();
        // The children are stacked in this order: a frame 12 units larger than the cell, the
        // picture 12 smaller over it, then the tick. For a 216 x 300 card that is 228 x 312 under
        // 204 x 288, a border of 12 on each side. They ignore taps, which therefore reach the
        // entry's button.
        entry.Child("CheckMarkPanel").Fill().Size({12, 12}).Image(nullptr, Color(1, 0.85f, 0.2f)).NoRaycast();
        entry.Child("ButtonImage").Fill().Size({-12, -12}).Image().NoRaycast();
        NodeBuilder mark = entry.Child("CheckMark")
                               .Anchor({1, 0})
                               .Pivot({0.5f, 0.5f})
                               .Position({-30, 30})
                               .Size({64, 64})
                               .Image(nullptr, Color(1, 0.85f, 0.2f))
                               .NoRaycast();
        mark.Child("Tick").Fill().Text("\u2713", 48, Color(0.1f, 0.1f, 0.1f)).Font("DejaVuSans-Bold");
        auto* panel = entry.Object()->AddComponent<PanelControl>();
        panel->InitButton(spriteList[static_cast<size_t>(i)], [this, i] { GeneralClick(i); });
        panel->SetActive(false);
        _panelControl.push_back(panel);
    }
}

const PanelControl* PickerScreen::Entry(int index) const {
    // Before the first Open there are no entries, so any index gives null.
    if (index < 0 || index >= Count()) return nullptr;
    return _panelControl[static_cast<size_t>(index)];
}

void PickerScreen::GeneralClick(int spriteIndex) {
    if (spriteIndex < 0 || spriteIndex >= Count()) return;
    gameui::Sound::Instance().Up();
    int& setting = Setting(_kind);
    // The old mark is cleared before the assignment below, because setting refers to the field
    // itself and would then hold the new index. The range test covers a stored value with no
    // entry.
    if (setting >= 0 && setting < Count()) _panelControl[static_cast<size_t>(setting)]->SetActive(false);
    _panelControl[static_cast<size_t>(spriteIndex)]->SetActive(true);
    setting = spriteIndex;
    if (_onChoice) _onChoice();
}

void PickerScreen::OnBack() {
    _windows->Close();
}

} // namespace screens
