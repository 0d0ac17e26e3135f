/*
 * Builds the settings window once, hidden, and fills it from GameSettings each time it is shown.
 * Build must run before anything else, as the other methods use the widgets and host it stores. A
 * press changes the shared GameSettings first and the widgets next; some handlers also update the
 * board or ask through a dialog stacked over the window. When the window closes, OnHidden applies
 * and stores the options and returns the flow to the menu or the game. Board, controller and flow
 * are looked up at each use, and a missing one is skipped.
 */
#include "game/screens/SettingsScreen.h"

#include <algorithm>

#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "game/screens/Widgets.h"
#include "game/session/BoardView.h"
#include "game/session/ContinueModeGame.h"
#include "game/session/GameController.h"
#include "game/session/GameFlow.h"
#include "game/session/GameSettings.h"
#include "game/session/StageScene.h"
#include "game/ui/art/CardArt.h"
#include "game/ui/fx/Sound.h"
#include "kit/localization/LanguageChangerDropdown.h"
#include "kit/remote/FirebaseRemoteCachedValue.h"

namespace screens {

using namespace engine;
using session::GameSettings;
using session::PlayerPrefAPI;

namespace {

const Color kCell(1, 1, 1, 0.07f);
const Color kOn(0.18f, 0.62f, 0.25f);
const Color kOff(0.4f, 0.42f, 0.46f);
const Color kMark(1, 0.85f, 0.2f);

// The static makes one cached value, on the first call; later calls ask that same object.
bool RemoteDanceToggle() {
    static kit::FirebaseRemoteCachedValue<bool> toggle("complete_animation_settings_toggle", false);
    return toggle.Value();
}

// Wraps an object that already exists in a builder to set its rect, for the rows and buttons that
// helpers return as plain objects.
void Place(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
    NodeBuilder(o->GetEngine(), *o).Anchors(anchorMin, anchorMax).Pivot(pivot).Position(position).Size(size);
}

} // namespace

void SettingsScreen::Build(Engine& engine, SettingsHost host) {
    _engine = &engine;
    _host = std::move(host);
    // Read from _host, not from the parameter, which has just been moved from. The pointer must
    // not be null: the next steps build under its holder.
    _windows = _host.windows;
    // SetDesign calls danceToggle without a check, so it must not stay empty.
    if (!_host.danceToggle) _host.danceToggle = RemoteDanceToggle;
    NodeBuilder window = ScreenWindow(engine, "SettingsWindow", _windows->Holder(), "txt_settings");
    _window = window;

    // The options scroll between the header and the back button when the screen is low.
    NodeBuilder scroll = window.Child("Scroll").Anchors({0, 0}, {1, 1}).Position({0, 40}).Size({-40, -400});
    scroll.Add<RectMask2D>().Image(nullptr, Color(0, 0, 0, 0.01f));
    // Hangs from the top edge with no height of its own. The fitter below takes the height from
    // the rows, which is why each row states a preferred height; a row without one would not count
    // in the scrolling length.
    NodeBuilder content = scroll.Child("Options").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size({0, 0});
    content.Column(14).ExpandChildren(true, false).Padding(RectOffset{10, 10, 10, 10});
    content.Add<ContentSizeFitter>();
    content.Get<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* scrollRect = scroll.Object()->AddComponent<ScrollRect>();
    scrollRect->horizontal = false;
    scrollRect->SetContent(&content.Rect());

    // Eight cells in two columns make four rows of 84 with three gaps of 10, 366 in all. With the
    // congratulation cell hidden, seven cells still need four rows, so the height holds. A ninth
    // cell would need a fifth row and a larger figure here.
    NodeBuilder switches = content.Child("Switches").Preferred(0, 4 * 84 + 3 * 10);
    auto* grid = switches.Object()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {500, 84};
    grid->spacing = {20, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->childAlignment = TextAnchor::UpperCenter;
    // Each call gets the address of a field, and SwitchCell writes the new SwitchScript there.
    // Init uses these fields unchecked, so every switch must be built here.
    SwitchCell(switches, "SoundSwitch", "txt_settings_sound", &SettingsScreen::OnSound, &_soundSwitch);
    SwitchCell(switches, "ViewScoreTimeSwitch", "txt_settings_move_time", &SettingsScreen::OnViewScore,
               &_viewScoreTimeSwitch);
    SwitchCell(switches, "HandSwitch", "txt_settings_left_hand", &SettingsScreen::OnHand, &_handSwitch);
    SwitchCell(switches, "EffectsSwitch", "txt_settings_effects", &SettingsScreen::OnEffectSet, &_effectsSwitch);
    SwitchCell(switches, "AutoCompleteSwitch", "txt_settings_auto_complete", &SettingsScreen::OnAutoCompleteSet,
               &_autoCompleteSwitch);
    SwitchCell(switches, "AutoHintSwitch", "txt_settings_auto_hint", &SettingsScreen::OnPlayAutoHint,
               &_playAutoHintSwitch);
    SwitchCell(switches, "AutoTapMoveSwitch", "txt_settings_tap_move", &SettingsScreen::OnPlayAutoTapMove,
               &_playAutoTapMoveSwitch);
    // The whole cell is kept, not just its switch, so that SetDesign can hide the label along with
    // it.
    _cardDanceToggleObject = SwitchCell(switches, "CongratsScreenSwitch", "txt_settings_congrats",
                                        &SettingsScreen::OnAnimationCongratsScreen, &_congratsScreenSwitch);

    GameObject* orientation = OptionRow(content, "OrientationRow", "txt_settings_orientation", 90);
    const char* orientations[] = {"OrientationPortrait", "OrientationLandscape", "OrientationAuto"};
    const char* orientationKeys[] = {"txt_settings_portrait", "txt_settings_landscape", "txt_settings_auto"};
    // The value sent on a press is not the slot in _orientationObj: the third button is slot 2 but
    // sends 0. OnOrientation reads the values and ShowOrientationSet the slots, so the order of
    // these arrays must match both.
    const int orientationValues[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        // A copy for each button, because the handler runs long after the loop has ended.
        int value = orientationValues[i];
        _orientationObj[static_cast<size_t>(i)] = OptionButton(
            orientation, orientations[i], orientationKeys[i], i, 3, [this, value] { OnOrientation(value); }, "Mark");
    }
    // _suitCardObjs holds the dimming overlays, not the buttons: slot 0 covers the one-card
    // choice, slot 1 the three-card one. An active entry therefore means "not chosen".
    GameObject* draw = OptionRow(content, "DrawRow", "txt_settings_draw", 90);
    _suitCardObjs[0] = OptionButton(
        draw, "DrawOne", "txt_draw_one", 0, 2, [this] { OnNumberOfSuits(true); }, "Dim");
    _suitCardObjs[1] = OptionButton(
        draw, "DrawThree", "txt_draw_three", 1, 2, [this] { OnNumberOfSuits(false); }, "Dim");

    // The scoring block grows to hold the reset button of the cumulative score.
    _layoutElementPlay = content.Child("ScoringBlock").Preferred(0, 90);
    GameObject* scoring = OptionRow(_layoutElementPlay, "ScoringRow", "txt_settings_scoring", 90);
    // Pinned to the top 90 units of the block. When ShowScoringSet grows the block to 180, the
    // choices stay where they are and the lower 90 hold the reset button, which is 80 high and
    // sits on the bottom edge.
    Place(scoring, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
    scoring->GetComponent<LayoutElement>()->ignoreLayout = true;
    const char* scorings[] = {"ScoringStandard", "ScoringVegas", "ScoringCumulative"};
    const char* scoringKeys[] = {"txt_scoring_standard", "txt_scoring_vegas", "txt_scoring_cumulative"};
    for (int i = 0; i < 3; ++i)
        _scroingObjs[static_cast<size_t>(i)] = OptionButton(
            scoring, scorings[i], scoringKeys[i], i, 3, [this, i] { OnScoring(i); }, "Dim");
    _resetScore = MakeButton(engine, "ButtonResetScore", _layoutElementPlay, "txt_settings_reset_score", 2,
                             [this] { OnScoringReset(); });
    Place(_resetScore, {0.28f, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-10, 80});

    NodeBuilder looks = content.Child("AppearanceRow").Preferred(0, 250);
    const char* lookNames[] = {"ButtonBackground", "ButtonCardBack", "ButtonCardFace"};
    const char* lookKeys[] = {"txt_settings_background", "txt_settings_card_back", "txt_settings_card_face"};
    for (int i = 0; i < 3; ++i) {
        // The index doubles as the PickerKind, so the names, labels, _previews and _pickers must
        // all keep the order of that enum.
        auto kind = static_cast<PickerKind>(i);
        NodeBuilder button = looks.Child(lookNames[i])
                                 .Anchors({i / 3.0f, 0}, {(i + 1) / 3.0f, 1})
                                 .Size({-20, 0})
                                 .Image(nullptr, kCell)
                                 .Button([this, kind] { OnVisual(kind); });
        // With a centred pivot, 70 less height and a shift of 25 up leave 10 above the picture and
        // 60 below it, clear of the label, whose top is at 4 + 44 = 48.
        NodeBuilder preview = button.Child("Preview").Anchors({0, 0}, {1, 1}).Position({0, 25}).Size({-40, -70});
        preview.Image().NoRaycast();
        preview.Get<Image>()->preserveAspect = true;
        _previews[static_cast<size_t>(i)] = preview.Get<Image>();
        KeyText(button.Child("Label").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Position({0, 4}).Size({-10, 44}),
                lookKeys[i], 28);
    }

    GameObject* language = OptionRow(content, "LanguageRow", "txt_settings_language", 90);
    NodeBuilder dropdown = UiBuilder(engine)
                               .Node("LanguageDropdown", language)
                               .Anchors({0.28f, 0}, {1, 1})
                               .Size({-10, -6})
                               .Image(nullptr, ButtonColor(0));
    auto* d = dropdown.Object()->AddComponent<Dropdown>();
    d->SetCaption(dropdown.Child("Label").Fill().Size({-20, 0}).Text("", 34).Font("DejaVuSans-Bold").Get<Text>());
    dropdown.Object()->AddComponent<kit::LanguageChangerDropdown>();

    NodeBuilder help = content.Child("HelpRow").Preferred(0, 90);
    struct Entry {
        const char* name;
        const char* key;
        void (SettingsScreen::*handler)();
    };
    const Entry entries[] = {{"ButtonStats", "txt_statistics", &SettingsScreen::ShowStats},
                             {"ButtonHowToPlay", "txt_rules", &SettingsScreen::OnHowToPlay},
                             {"ButtonManual", "txt_how_to_play", &SettingsScreen::OnManual}};
    for (int i = 0; i < 3; ++i) {
        // Copied out of the table, which is a local of Build and gone by the time the button is
        // pressed.
        auto handler = entries[i].handler;
        GameObject* b =
            MakeButton(engine, entries[i].name, help, entries[i].key, 0, [this, handler] { (this->*handler)(); });
        Place(b, {i / 3.0f, 0}, {(i + 1) / 3.0f, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -6});
    }

    // The button goes through OnBack rather than straight to Close, so that the draw mode check of
    // a calendar game comes first.
    BottomButton(engine, "ButtonSettingsBack", _window, "txt_back", 2, 70, [this] { OnBack(); });

    // Each picker gets a function for its pictures rather than a list, since there may be no board
    // to take them from yet. The second function brings the cards on the table up to date with a
    // choice.
    for (int i = 0; i < 3; ++i) {
        auto kind = static_cast<PickerKind>(i);
        _pickers[static_cast<size_t>(i)].Build(
            engine, *_windows, kind, [this, kind] { return Pictures(kind); },
            [this, kind] {
                // The table follows the choice by itself; the cards are redrawn.
                if (kind == PickerKind::PlayBackground) return;
                if (session::BoardView* board = Stage().board) board->ChangeCardFace();
            });
    }
    _help.Build(engine, *_windows);
    // Hidden only after everything is in place; ShowSettings opens it through the window stack.
    _window->SetActive(false);
}

// Makes the whole cell the button, so a tap on the label works too; the switch inside only
// displays the state. The script goes to slot and the cell is returned.
GameObject* SettingsScreen::SwitchCell(GameObject* grid, const std::string& name, const std::string& key,
                                       void (SettingsScreen::*handler)(), SwitchScript** slot) {
    UiBuilder ui(*_engine);
    NodeBuilder cell =
        ui.Node(name + "Row", grid).Image(nullptr, kCell).Button([this, handler] { (this->*handler)(); });
    NodeBuilder label = cell.Child("Label").Anchors({0, 0}, {1, 1}).Pivot({0, 0.5f}).Position({20, 0}).Size({-200, 0});
    KeyText(label, key, 30);
    label.Align(TextAnchor::MiddleLeft);
    NodeBuilder control = cell.Child(name).Anchor({1, 0.5f}).Pivot({1, 0.5f}).Position({-16, 0}).Size({140, 60});
    // SwitchScript finds these two children by the names "On" and "Off", so the names must stay.
    // Both are active until Init picks one.
    NodeBuilder on = control.Child("On").Fill().Image(nullptr, kOn);
    on.Child("Knob").Anchor({1, 0.5f}).Pivot({1, 0.5f}).Position({-6, 0}).Size({48, 48}).Image().NoRaycast();
    NodeBuilder off = control.Child("Off").Fill().Image(nullptr, kOff);
    off.Child("Knob").Anchor({0, 0.5f}).Pivot({0, 0.5f}).Position({6, 0}).Size({48, 48}).Image().NoRaycast();
    *slot = control.Object()->AddComponent<SwitchScript>();
    return cell;
}

// The label takes the left 28 percent of the row; OptionButton shares out the rest.
GameObject* SettingsScreen::OptionRow(GameObject* parent, const std::string& name, const std::string& key,
                                      float height) {
    UiBuilder ui(*_engine);
    NodeBuilder row = ui.Node(name, parent).Preferred(0, height);
    NodeBuilder label =
        row.Child("Label").Anchors({0, 0}, {0.28f, 1}).Pivot({0, 0.5f}).Position({10, 0}).Size({-20, 0});
    KeyText(label, key, 30);
    label.Align(TextAnchor::MiddleLeft).Wrap();
    return row;
}

// Returns the marker, not the button, and callers switch that on and off. The two kinds work in
// opposite ways: "Mark" is active on the chosen option, while the overlay made for any other
// marker name is active on those not chosen.
GameObject* SettingsScreen::OptionButton(GameObject* row, const std::string& name, const std::string& key, int index,
                                         int count, std::function<void()> action, const std::string& marker) {
    GameObject* b = MakeButton(*_engine, name, row, key, 0, std::move(action));
    float width = 0.72f / static_cast<float>(count);
    // Splits the right 72 percent evenly. With three buttons each gets 0.24, so index 1 runs from
    // 0.28 + 0.24 = 0.52 to 0.76; with two buttons each gets 0.36.
    Place(b, {0.28f + width * index, 0}, {0.28f + width * (index + 1), 1}, {0.5f, 0.5f}, {0, 0}, {-10, -6});
    // Relies on MakeButton giving the button a child named "Label".
    if (Text* label = b->FindChild("Label")->GetComponent<Text>()) {
        // Three buttons in a row are narrower, hence the smaller type.
        label->SetFontSize(count == 3 ? 26 : 30);
        label->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    }
    UiBuilder ui(*_engine);
    if (marker == "Mark") {
        // The chosen one carries a check badge.
        NodeBuilder mark = ui.Node("Mark", b)
                               .Anchor({1, 1})
                               .Pivot({0.5f, 0.5f})
                               .Position({-8, -8})
                               .Size({40, 40})
                               .Image(nullptr, kMark);
        mark.NoRaycast().Child("Tick").Fill().Text("\u2713", 30, Color(0.1f, 0.1f, 0.1f)).Font("DejaVuSans-Bold");
        return mark;
    }
    // The ones not chosen are dimmed.
    return ui.Node("Dim", b).Fill().Image(nullptr, Color(0, 0, 0, 0.55f)).NoRaycast();
}

// Looked up at every call and not kept, so no handler holds on to a board or flow from earlier.
// Callers check each pointer, as any of them may be null.
session::StageObjects SettingsScreen::Stage() const {
    return session::FindStage(*_engine);
}

// The saved setting is an index into the list returned here, so the order of the pictures matters.
// Without a board or its art the list is empty, which InitVisualStyle shows as plain tiles.
std::vector<SpritePtr> SettingsScreen::Pictures(PickerKind kind) const {
    session::BoardView* board = Stage().board;
    const gameui::ArtSet* art = board ? board->Art() : nullptr;
    if (!art) return {};
    switch (kind) {
    case PickerKind::CardBack:
        return art->cardbackHiResolurion;
    case PickerKind::CardFace:
        return art->cardFacesIcon;
    default:
        return art->backgroundPortrait;
    }
}

// Everything is refreshed before the window opens, so it never appears with old values.
void SettingsScreen::ShowSettings() {
    Init();
    InitVisualStyle();
    SetDesign();
    // A flow already in Settings is not sent there again. OnHidden tests for the same state before
    // moving the flow back.
    if (session::GameFlowDispatcher* flow = Stage().flow)
        if (flow->State() != session::TX_SolitaireState::Settings) flow->FromManagerToSettings();
    _windows->Show(_window, Direction::FromLeft, [this] { OnHidden(); });
}

void SettingsScreen::Init() {
    // Read again at every showing: a choice made elsewhere never leaves a stale switch.
    const GameSettings& s = GameSettings::Instance();
    _soundSwitch->Init(s.isSoundSet);
    _playAutoTapMoveSwitch->Init(s.isAutoTapMoveSet);
    _playAutoHintSwitch->Init(s.isAutoHintSet);
    _autoCompleteSwitch->Init(s.isAutoCompleteSet);
    ShowOrientationSet();
    _handSwitch->Init(s.isHandSet);
    _effectsSwitch->Init(s.isEffectSet);
    _viewScoreTimeSwitch->Init(s.isMoveTimeSet);
    _congratsScreenSwitch->Init(s.isCongratsScreenSet);
    ShowDrawCardSet(s.isOneCardSet);
    ShowScoringSet();
    // Gives OnCancelChange a valid mode from the start; OnScoring takes it again before each
    // change.
    _prevScoringMode = ScoringMode();
}

// Also handed to the pickers by OnVisual, so the previews can follow a new choice.
void SettingsScreen::InitVisualStyle() {
    for (int i = 0; i < 3; ++i) {
        auto kind = static_cast<PickerKind>(i);
        std::vector<SpritePtr> pictures = Pictures(kind);
        int index = PickerScreen::Setting(kind);
        Image* preview = _previews[static_cast<size_t>(i)];
        // A saved index can lie outside the list: with no board the list is empty and even index 0
        // is unknown. The check must come before the indexing below.
        bool known = index >= 0 && index < static_cast<int>(pictures.size());
        preview->SetSprite(known ? pictures[static_cast<size_t>(index)] : nullptr);
        // The colour tints the picture, so a known one needs white to show unchanged; the grey is
        // for the empty tile. Both cases set it, or a tile once grey would later tint its picture.
        preview->SetColor(known ? Color::White() : Color(0.3f, 0.35f, 0.45f));
    }
}

void SettingsScreen::SetDesign() {
    // Asked at every showing, so a changed toggle takes effect the next time the window opens.
    _cardDanceToggleObject->SetActive(_host.danceToggle());
}

void SettingsScreen::ShowOrientationSet() {
    auto type = GameSettings::Instance().orientationType;
    _orientationObj[0]->SetActive(type == GameSettings::OrientationType::Portrait);
    _orientationObj[1]->SetActive(type == GameSettings::OrientationType::LandSpace);
    _orientationObj[2]->SetActive(type == GameSettings::OrientationType::Auto);
}

void SettingsScreen::ShowDrawCardSet(bool oneCardSet) {
    // Dims both choices, then clears the chosen one, so exactly one stays dimmed whatever was
    // shown before.
    for (GameObject* o : _suitCardObjs) o->SetActive(true);
    _suitCardObjs[oneCardSet ? 0 : 1]->SetActive(false);
}

void SettingsScreen::ShowScoringSet() {
    const GameSettings& s = GameSettings::Instance();
    // The flags are negated because these objects are the dimming overlays: the mode in force is
    // the one left clear.
    _scroingObjs[0]->SetActive(!s.isStandardSet);
    _scroingObjs[1]->SetActive(!s.isVegasSet);
    _scroingObjs[2]->SetActive(!s.isCumulativeVegasSet);
    _layoutElementPlay->GetComponent<LayoutElement>()->preferredHeight = s.isCumulativeVegasSet ? 180.0f : 90.0f;
    // The block's new height moves the rows below it only when the layout is rebuilt.
    MarkLayoutForRebuild(*_layoutElementPlay);
    _resetScore->SetActive(s.isCumulativeVegasSet);
}

// Folds the three flags into one number, the same one OnScoring gets from the buttons: 0 standard,
// 1 Vegas, 2 cumulative. With no flag set the answer is 0.
int SettingsScreen::ScoringMode() {
    const GameSettings& s = GameSettings::Instance();
    return s.isCumulativeVegasSet ? 2 : s.isVegasSet ? 1 : 0;
}

// The reverse of ScoringMode. Exactly one flag ends up set, whatever the value: anything but 0 and
// 1 counts as cumulative.
void SettingsScreen::SetValueScoring(int value) {
    GameSettings& s = GameSettings::Instance();
    s.isStandardSet = value == 0;
    s.isVegasSet = value == 1;
    s.isCumulativeVegasSet = value != 0 && value != 1;
}

// Value picks the sound, not whether one plays: true plays Up, false plays Down. The switch
// handlers pass the result of Flip, so switching on and switching off sound different.
void SettingsScreen::TryToPlaySound(bool value) {
    if (!GameSettings::Instance().isSoundSet) return;
    if (value)
        gameui::Sound::Instance().Up();
    else
        gameui::Sound::Instance().Down();
}

// Compares the draw mode in force with the one kept for the calendar game. The answer matters only
// during such a game, which OnBack tests first.
bool SettingsScreen::IsCalendarApproveGame() {
    const GameSettings& s = GameSettings::Instance();
    return s.isOneCardSet == s.calendarIsOneCardSet;
}

// Applies the options to the board and status bars, then stores them. The hand, move time and
// orientation handlers call it at once, as their effect is visible behind the window; other
// options wait for OnHidden.
void SettingsScreen::UpdateView() {
    if (session::BoardView* board = Stage().board) board->UpdateViewSettings();
    if (_host.updateStatusBars) _host.updateStatusBars();
    PlayerPrefAPI::Set();
}

// The pointer to member names the flag to turn over. The control is set from the stored flag, not
// from its own state, so the two agree even if they differed before. Returns the new value.
bool SettingsScreen::Flip(bool GameSettings::*flag, SwitchScript* control) {
    GameSettings& s = GameSettings::Instance();
    s.*flag = !(s.*flag);
    control->SwitchTo(s.*flag);
    return s.*flag;
}

void SettingsScreen::OnSound() {
    // Silence plays nothing; sound coming back says so.
    if (Flip(&GameSettings::isSoundSet, _soundSwitch)) gameui::Sound::Instance().Up();
}

void SettingsScreen::OnHand() {
    TryToPlaySound(Flip(&GameSettings::isHandSet, _handSwitch));
    UpdateView();
}

void SettingsScreen::OnViewScore() {
    TryToPlaySound(Flip(&GameSettings::isMoveTimeSet, _viewScoreTimeSwitch));
    UpdateView();
}

void SettingsScreen::OnAutoCompleteSet() {
    TryToPlaySound(Flip(&GameSettings::isAutoCompleteSet, _autoCompleteSwitch));
    // Passes true whichever way the switch went; on or off is carried by the setting itself.
    if (session::GameController* controller = Stage().controller) controller->ResetAllowAutoComplete(true);
}

// This handler and the next three change only their flag; the value is stored when the window
// closes.
void SettingsScreen::OnPlayAutoTapMove() {
    TryToPlaySound(Flip(&GameSettings::isAutoTapMoveSet, _playAutoTapMoveSwitch));
}

void SettingsScreen::OnPlayAutoHint() {
    TryToPlaySound(Flip(&GameSettings::isAutoHintSet, _playAutoHintSwitch));
}

void SettingsScreen::OnEffectSet() {
    TryToPlaySound(Flip(&GameSettings::isEffectSet, _effectsSwitch));
}

void SettingsScreen::OnAnimationCongratsScreen() {
    TryToPlaySound(Flip(&GameSettings::isCongratsScreenSet, _congratsScreenSwitch));
}

void SettingsScreen::OnOrientation(int value) {
    GameSettings::Instance().orientationType = value == 1   ? GameSettings::OrientationType::Portrait
                                               : value == 0 ? GameSettings::OrientationType::Auto
                                                            : GameSettings::OrientationType::LandSpace;
    TryToPlaySound(true);
    ShowOrientationSet();
    UpdateView();
}

// Sets the draw mode: true for one card, false for three.
void SettingsScreen::OnNumberOfSuits(bool oneCardSet) {
    GameSettings& s = GameSettings::Instance();
    if (s.isCalendarGame) {
        // A daily challenge is played in the draw mode its deal was solved for.
        _windows->ShowDialog("txt_header_settings_calendar", "txt_info_settings_changes",
                             {{"txt_close", 2, [this] { OnCloseCalendarWarning(); }}});
        // Leaves before the setting is touched, so the dimming still shows the mode in force.
        return;
    }
    s.isOneCardSet = oneCardSet;
    ShowDrawCardSet(oneCardSet);
}

void SettingsScreen::OnScoring(int value) {
    // Cancel goes back to the mode in force before this change.
    _prevScoringMode = ScoringMode();
    // The new mode is set and shown before the player confirms. Going from Vegas to cumulative,
    // _prevScoringMode becomes 1, the flags change to cumulative and the block grows to 180;
    // Cancel writes 1 back and the block shrinks to 90. The old mode must be read before this
    // line, or Cancel would restore the new one.
    SetValueScoring(value);
    TryToPlaySound(true);
    ShowScoringSet();
    _windows->ShowDialog("txt_header_settings_mode", "txt_info_settings_mode",
                         {{"txt_ok", 1, [this] { OnOkChange(); }}, {"txt_cancel", 2, [this] { OnCancelChange(); }}});
}

void SettingsScreen::OnOkChange() {
    // Two windows are open: the first call closes the dialog, the second the settings window
    // beneath it.
    _windows->Close();
    _windows->Close();
    GameSettings& s = GameSettings::Instance();
    // Raised before the saved cards are cleared. An ordinary game goes on to FromSettingsToGame
    // with the flag still up; a calendar game lowers it again and is restarted by the controller
    // instead.
    s.isCriticalChanges = true;
    session::StageObjects stage = Stage();
    if (stage.resume) stage.resume->ClearAllDataCard(true);
    if (s.isCalendarGame) {
        s.isCriticalChanges = false;
        if (stage.controller) stage.controller->GeneralRestartGame();
    } else if (stage.flow) {
        stage.flow->FromSettingsToGame();
    }
    PlayerPrefAPI::Set();
    if (_host.updateGameMode) _host.updateGameMode();
}

// Closes one window only, so the player is back on the settings screen with the old mode shown.
void SettingsScreen::OnCancelChange() {
    SetValueScoring(_prevScoringMode);
    ShowScoringSet();
    _windows->Close();
}

// Reached only in cumulative mode, since ShowScoringSet hides the button otherwise. Nothing is
// cleared until OnOk.
void SettingsScreen::OnScoringReset() {
    _windows->ShowDialog("txt_header_settings_reset", "txt_info_settings_reset",
                         {{"txt_ok", 1, [this] { OnOk(); }}, {"txt_cancel", 2, [this] { OnCancel(); }}});
}

void SettingsScreen::OnOk() {
    GameSettings& s = GameSettings::Instance();
    // Both totals are cleared, whichever draw mode is in force, and stored before the dialog
    // closes.
    s.scoreComulativeVegasOne = 0;
    s.scoreComulativeVegasThree = 0;
    PlayerPrefAPI::Set();
    _windows->Close();
    if (_host.setScore) _host.setScore(0);
    if (session::GameFlowDispatcher* flow = Stage().flow) flow->GoBack();
}

void SettingsScreen::OnCancel() {
    _windows->Close();
    if (session::GameFlowDispatcher* flow = Stage().flow) flow->GoBack();
}

// Nothing to restore: OnNumberOfSuits showed the warning without changing the setting.
void SettingsScreen::OnCloseCalendarWarning() {
    _windows->Close();
}

// Puts the calendar's draw mode back and closes only the dialog. If the calendar has one card and
// the setting three, OnBack opens the dialog, this sets one card, and the next press of the back
// button finds the two equal and closes the window.
void SettingsScreen::OnClose() {
    GameSettings& s = GameSettings::Instance();
    s.isOneCardSet = s.calendarIsOneCardSet;
    ShowDrawCardSet(s.isOneCardSet);
    _windows->Close();
    if (session::GameFlowDispatcher* flow = Stage().flow) flow->GoBack();
}

void SettingsScreen::ShowStats() {
    if (_host.showStats) _host.showStats();
}

void SettingsScreen::OnHowToPlay() {
    TryToPlaySound(true);
    _help.ShowRule();
}

void SettingsScreen::OnManual() {
    TryToPlaySound(true);
    _help.ShowManual();
}

void SettingsScreen::OnVisual(PickerKind kind) {
    TryToPlaySound(true);
    Picker(kind).Open([this] { InitVisualStyle(); });
}

void SettingsScreen::OnBack() {
    const GameSettings& s = GameSettings::Instance();
    if (s.isCalendarGame && !IsCalendarApproveGame()) {
        // The screen stays until the calendar's draw mode is back.
        _windows->ShowDialog("txt_header_settings_changes", "txt_info_settings_changes",
                             {{"txt_close", 2, [this] { OnClose(); }}});
        return;
    }
    // No saving here: that is left to OnHidden, which also serves closings that do not pass
    // through this method.
    _windows->Close();
}

void SettingsScreen::OnHidden() {
    // Also after the back key: the board shows the options and they are kept.
    UpdateView();
    // Back to where the screen was opened from: the main menu or the game.
    if (session::GameFlowDispatcher* flow = Stage().flow)
        if (flow->State() == session::TX_SolitaireState::Settings) {
            // Reached only while the flow is still in Settings. If a handler such as OnOkChange
            // has already moved it on, it is left where it is.
            if (GameSettings::Instance().isMenu)
                flow->FromManagerToMenu();
            else
                flow->FromSettingsToGameNoChanges();
        }
}

} // namespace screens
