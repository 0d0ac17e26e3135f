#pragma once

// The settings screen: the switches of the options (sound, hand, card effects, auto-complete,
// automatic hints, tap to move, the congratulation dance, the move-and-time display), the
// orientation, draw one or three and the scoring mode with its confirmation dialog, the three
// appearance pickers with previews of the current choice, the language, statistics and the help
// screens. Every switch and marker is read again from the game settings each time the screen is
// shown, and each change shows on the board at once. Main thread only.

#include <array>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "game/screens/HelpScreens.h"
#include "game/screens/PickerScreen.h"
#include "game/screens/PopUpManager.h"
#include "game/screens/SettingsControls.h"

namespace session {
struct StageObjects;
class GameSettings;
} // namespace session

namespace screens {

// What the screen needs of the HUD it opens from.
struct SettingsHost {
    PopUpManager* windows = nullptr;
    std::function<void()> showStats;
    std::function<void()> updateStatusBars; // moves, time and score shown by their options
    std::function<void()> updateGameMode;   // the label of the kind of deal
    std::function<void(int)> setScore;
    std::function<bool()> danceToggle; // the congratulation switch is offered (none: the remote
                                       // value "complete_animation_settings_toggle", default false)
};

class SettingsScreen {
public:
    void Build(engine::Engine& engine, SettingsHost host);
    // Reads every switch, marker and preview from the settings and opens the screen.
    void ShowSettings();

    engine::GameObject* Window() const { return _window; }
    PickerScreen& Picker(PickerKind kind) { return _pickers[static_cast<size_t>(kind)]; }
    HelpScreens& Help() { return _help; }
    // The scoring mode before the change the open mode dialog asks about: 0 Standard, 1 Vegas, 2
    // cumulative Vegas.
    int PrevScoringMode() const { return _prevScoringMode; }

    // Handlers of the screen's controls.
    void OnSound();
    void OnHand();
    void OnEffectSet();
    void OnAutoCompleteSet();
    void OnPlayAutoHint();
    void OnPlayAutoTapMove();
    void OnAnimationCongratsScreen();
    void OnViewScore();
    void OnOrientation(int value);
    void OnNumberOfSuits(bool oneCardSet);
    void OnScoring(int value);
    void OnScoringReset();
    void ShowStats();
    void OnHowToPlay();
    void OnManual();
    void OnVisual(PickerKind kind);
    void OnBack();
    // Handlers of its dialogs.
    void OnOk();
    void OnCancel();
    void OnOkChange();
    void OnCancelChange();
    void OnClose();
    void OnCloseCalendarWarning();

    static int ScoringMode();
    static void SetValueScoring(int value);

private:
    void Init();
    void InitVisualStyle();
    void SetDesign();
    void ShowOrientationSet();
    void ShowDrawCardSet(bool oneCardSet);
    void ShowScoringSet();
    void UpdateView();
    void OnHidden();
    // Flips the option and shows it on its switch; the new value.
    static bool Flip(bool session::GameSettings::*flag, SwitchScript* control);
    static void TryToPlaySound(bool value);
    static bool IsCalendarApproveGame();
    session::StageObjects Stage() const;
    std::vector<engine::SpritePtr> Pictures(PickerKind kind) const;

    engine::GameObject* SwitchCell(engine::GameObject* grid, const std::string& name, const std::string& key,
                                   void (SettingsScreen::*handler)(), SwitchScript** slot);
    engine::GameObject* OptionRow(engine::GameObject* parent, const std::string& name, const std::string& key,
                                  float height);
    engine::GameObject* OptionButton(engine::GameObject* row, const std::string& name, const std::string& key,
                                     int index, int count, std::function<void()> action, const std::string& marker);

    engine::Engine* _engine = nullptr;
    SettingsHost _host;
    PopUpManager* _windows = nullptr;
    engine::GameObject* _window = nullptr;

    SwitchScript* _viewScoreTimeSwitch = nullptr;
    SwitchScript* _soundSwitch = nullptr;
    SwitchScript* _handSwitch = nullptr;
    SwitchScript* _effectsSwitch = nullptr;
    SwitchScript* _autoCompleteSwitch = nullptr;
    SwitchScript* _playAutoHintSwitch = nullptr;
    SwitchScript* _playAutoTapMoveSwitch = nullptr;
    SwitchScript* _congratsScreenSwitch = nullptr;
    std::array<engine::GameObject*, 3> _orientationObj{};
    std::array<engine::GameObject*, 2> _suitCardObjs{};
    std::array<engine::GameObject*, 3> _scroingObjs{};
    std::array<engine::Image*, 3> _previews{}; // background, card back, card face
    engine::GameObject* _layoutElementPlay = nullptr;
    engine::GameObject* _resetScore = nullptr;
    engine::GameObject* _cardDanceToggleObject = nullptr;
    int _prevScoringMode = 0;

    std::array<PickerScreen, 3> _pickers;
    HelpScreens _help;
};

} // namespace screens
