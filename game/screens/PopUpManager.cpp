/*
 * Owns the dialog, the result window and the win effect, and opens these and other screens'
 * windows through one animator. Build creates the shared holder and the three windows hidden;
 * later calls only refill their texts and buttons before showing them. Presses on the refilled
 * buttons pass through the human check when there is one. Update handles the back key, fits the
 * panels to the room set by SetRoom, and closes the win effect when its time is up.
 */
#include "game/screens/PopUpManager.h"

#include <algorithm>

#include "engine/ui/Ui.h"
#include "game/screens/Widgets.h"
#include "game/ui/fx/Effects.h"
#include "game/ui/layout/DeviceOrientationHandler.h"

namespace screens {

using namespace engine;

namespace {

const Color kPanel(0.1f, 0.16f, 0.3f, 0.96f);

// Gives null when the window, the node or its text is missing, and callers then skip that text.
Text* TextOf(GameObject* window, const std::string& name) {
    GameObject* o = window ? window->FindChild(name) : nullptr;
    return o ? o->GetComponent<Text>() : nullptr;
}

} // namespace

void PopUpManager::Build(GameObject* canvas, session::IHumanCheck* humanCheck) {
    Engine& e = GetEngine();
    _humanCheck = humanCheck;
    _animator = GetGameObject().AddComponent<PopUpAnimator>();
    // The holder must exist before MakeWindow, which puts each window under it.
    _holder = FillNode(e, "PopUpWindow", canvas);

    _dialog = MakeWindow("DialogWindow", {860, 560}, kPanel);
    GameObject* dialog = _dialog->FindChild("Panel");
    Label(Node(e, "Header", dialog, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 90}), "", 48);
    Text* info = Label(Node(e, "Info", dialog, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 20}, {-80, -300}), "", 36);
    info->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    Node(e, "Buttons", dialog, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-60, 110});

    _result = MakeWindow("ResultWindow", {900, 760}, kPanel);
    GameObject* result = _result->FindChild("Panel");
    Label(Node(e, "Title", result, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 90}), "", 52);
    const char* rows[] = {"Score", "Time", "Moves"};
    const char* keys[] = {"txt_score", "txt_time", "txt_moves"};
    for (int k = 0; k < 3; ++k) {
        // Rows start at 150, 270 and 390 units below the panel's top, each 100 high. The last ends
        // at 490, clear of the buttons, which begin at 760 - 140 = 620. ShowResult finds the cells
        // by the names built here, such as CurrentScore and BestScore.
        float y = -150.0f - 120.0f * k;
        Label(Node(e, std::string(rows[k]) + "Name", result, {0, 1}, {0.4f, 1}, {0.5f, 1}, {0, y}, {0, 100}),
              Tr(keys[k]), 38);
        Label(Node(e, std::string("Current") + rows[k], result, {0.4f, 1}, {0.7f, 1}, {0.5f, 1}, {0, y}, {0, 100}), "",
              40);
        Label(Node(e, std::string("Best") + rows[k], result, {0.7f, 1}, {1, 1}, {0.5f, 1}, {0, y}, {0, 100}), "", 40,
              Color(1, 0.85f, 0.3f));
    }
    Label(Node(e, "BestHeader", result, {0.7f, 1}, {1, 1}, {0.5f, 1}, {0, -110}, {0, 50}), Tr("txt_best"), 28,
          Color(1, 0.85f, 0.3f));
    Node(e, "Buttons", result, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-60, 110});

    _win = MakeWindow("WinEffectWindow", {900, 300}, Color(0.95f, 0.75f, 0.15f, 0.95f));
    Label(FillNode(e, "Text", _win->FindChild("Panel"), 20), Tr("txt_you_won"), 72, Color(0.2f, 0.1f, 0))
        ->GetGameObject()
        .AddComponent<gameui::BlinkTextEffect>()
        ->speed_magic_number = 2;
}

GameObject* PopUpManager::MakeWindow(const std::string& name, Vector2 size, Color color) {
    Engine& e = GetEngine();
    // A window fills the holder: a dim backdrop that takes the taps, the panel in its middle.
    GameObject* window = FillNode(e, name, _holder);
    window->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.45f));
    // The name Panel matters: the Show methods fill the texts through it and Update scales the
    // child of that name.
    GameObject* panel = Node(e, "Panel", window, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
    panel->AddComponent<Image>()->SetColor(color);
    window->SetActive(false);
    return window;
}

void PopUpManager::Show(GameObject* window, Direction direction, std::function<void()> callback, bool closableByBack) {
    // A window already on the stack is left as it is, and the callback passed with this call is
    // dropped without running.
    if (!window || _animator->IsPresentWindowInPopUp(window)) return;
    window->SetParent(_holder);
    // Over every window already open.
    window->SetAsLastSibling();
    window->SetActive(true);
    _animator->Show(window, direction, std::move(callback), closableByBack);
}

void PopUpManager::FillButtons(GameObject* row, const std::vector<session::ResultButtonData>& buttons) {
    if (!row) return;
    // The row is made anew for every opening, so each button runs the caller's latest action.
    std::vector<GameObject*> old = row->Children();
    for (GameObject* child : old) {
        // Hidden at once, so an old button neither shows nor takes taps whenever its destruction
        // takes effect.
        child->SetActive(false);
        GetEngine().Destroy(child);
    }
    float width = 280, gap = 30;
    // The empty case is kept apart because size() is unsigned, and 0 - 1 would wrap to a huge
    // number. Two buttons give a total of 590 and centres at -155 and 155; three give 900 and
    // centres at -310, 0 and 310.
    float total = buttons.size() * width + (buttons.empty() ? 0 : (buttons.size() - 1) * gap);
    for (size_t k = 0; k < buttons.size(); ++k) {
        // Copied, since the caller's list may be gone by the time the button is pressed.
        std::function<void()> action = buttons[k].action;
        GameObject* b = MakeButton(GetEngine(), "Button" + std::to_string(k), row, buttons[k].text, buttons[k].color,
                                   [this, action] { Press(action); });
        auto& rt = RectTransform::Ensure(*b);
        rt.SetSizeDelta({width, 100});
        rt.SetAnchoredPosition({-total / 2 + width / 2 + k * (width + gap), 0});
    }
}

void PopUpManager::Press(std::function<void()> action) {
    // Holds its own copy of the action, which may refill this very row and so destroy the button
    // that was pressed. An empty action does nothing.
    auto run = [action] {
        if (action) action();
    };
    if (_humanCheck)
        _humanCheck->DoCheck(run);
    else
        run();
}

// The texts and buttons are set before Show. If the dialog is already on the stack, Show does
// nothing more and the new content simply replaces the old in place.
void PopUpManager::ShowDialog(const std::string& header, const std::string& info,
                              const std::vector<session::ResultButtonData>& buttons) {
    GameObject* panel = _dialog->FindChild("Panel");
    if (Text* t = TextOf(panel, "Header")) t->SetText(Tr(header));
    if (Text* t = TextOf(panel, "Info")) t->SetText(Tr(info));
    FillButtons(panel->FindChild("Buttons"), buttons);
    Show(_dialog, Direction::FromRight, {}, false);
}

void PopUpManager::ShowResult(const session::ResultWindowData& data) {
    GameObject* panel = _result->FindChild("Panel");
    if (Text* t = TextOf(panel, "Title"))
        t->SetText(Tr(!data.title.empty() ? data.title : data.awarded ? "txt_you_won" : "txt_game_over"));
    const char* rows[] = {"Score", "Time", "Moves"};
    // Lines are matched to rows by position: score, time, moves. Any beyond the third are ignored.
    for (size_t k = 0; k < 3 && k < data.lines.size(); ++k) {
        if (Text* t = TextOf(panel, std::string("Current") + rows[k])) t->SetText(data.lines[k].first);
        if (Text* t = TextOf(panel, std::string("Best") + rows[k])) t->SetText(data.lines[k].second);
    }
    FillButtons(panel->FindChild("Buttons"), data.buttons);
    Show(_result, Direction::FromLeft, {}, false);
}

void PopUpManager::ShowWin(std::function<void()> callback) {
    // Tested before the timer is set, so a repeated call neither restarts the countdown nor
    // replaces the callback.
    if (_animator->IsPresentWindowInPopUp(_win)) return;
    _winLeft = kWinSeconds;
    // Central has no slide, so closing the effect hides it at once and runs the callback.
    Show(_win, Direction::Central, std::move(callback), false);
}

void PopUpManager::Close() {
    _animator->CloseLastWindow();
}

void PopUpManager::OnBack() {
    const PopUpData* top = _animator->Top();
    if (!top) {
        if (_quit)
            _quit();
        else
            GetEngine().Quit();
        return;
    }
    // The dialog, the result and the win effect are opened with closableByBack false, so the back
    // key does nothing while one of them is on top.
    if (top->closableByBack) Close();
}

void PopUpManager::SetRoom(float bottom, Vector2 room) {
    // Only remembered here; Update applies it to the panels. The holder's bottom edge is raised at
    // once and its left offset kept.
    _room = room;
    auto& holder = RectTransform::Ensure(*_holder);
    holder.SetOffsetMin({holder.OffsetMin().x, bottom});
}

void PopUpManager::Update() {
    const Input& input = UiSystem::Of(GetEngine()).GetInput();
    if (input.BackPressedThisFrame()) OnBack();
    // Every window's panel fits the room above the banner strip; the result window is smaller in
    // landscape, where the screen is low.
    for (GameObject* window : _holder->Children()) {
        GameObject* panel = window->ActiveSelf() ? window->FindChild("Panel") : nullptr;
        // Windows without a Panel child are not scaled.
        if (!panel) continue;
        auto& rect = RectTransform::Ensure(*panel);
        Vector2 size = rect.GetRect().Size();
        auto* watcher = gameui::DeviceOrientationHandler::Find(GetEngine());
        bool vertical = watcher ? watcher->isVertical : input.IsPortrait();
        float scale = window == _result && !vertical ? 0.7f : 1.0f;
        // Leaves 20 units spare in each direction and only ever shrinks. In a room 700 wide and
        // 1200 high the 860 x 560 dialog gets 680 / 860, about 0.79. A room or panel with no size
        // keeps the starting scale.
        if (_room.x > 0 && _room.y > 0 && size.x > 0 && size.y > 0)
            scale = std::min({scale, (_room.x - 20) / size.x, (_room.y - 20) / size.y});
        rect.SetLocalScale({scale, scale});
    }
    // A negative value means no countdown is running.
    if (_winLeft >= 0) {
        _winLeft -= static_cast<float>(GetEngine().DeltaTime());
        if (_winLeft < 0) {
            // If another window covers the effect, the time is put back to 0, so the test comes
            // round again on later frames until the effect is on top. If the effect is already
            // gone, the value stays negative and the countdown ends.
            const PopUpData* top = _animator->Top();
            // Only the win effect itself is closed: a window opened over it stays.
            if (top && top->obj == _win)
                Close();
            else if (_animator->IsPresentWindowInPopUp(_win))
                _winLeft = 0;
        }
    }
}

} // namespace screens
