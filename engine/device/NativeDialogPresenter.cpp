#include "engine/device/NativeDialogPresenter.h"

#include "engine/device/NativeDialogs.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kBoxWidth = 860;
constexpr float kButtonHeight = 120;

RectTransform& Node(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
    auto& rect = RectTransform::Ensure(object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return rect;
}

Text* Label(Engine& engine, GameObject* parent, const std::string& name, const std::string& text, int size,
            Vector2 position, Vector2 box) {
    auto* object = engine.CreateObject(name, parent);
    Node(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* label = object->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor({0.1f, 0.1f, 0.1f, 1});
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->raycastTarget = false;
    return label;
}

// A backdrop tap that is not on the box dismisses the dialog.
class Backdrop : public Component, public IPointerClickHandler {
public:
    std::uint64_t dialogId = 0;
    void OnPointerClick(PointerEventData&) override { NativeDialogs::Dismiss(dialogId); }
};

} // namespace

NativeDialogPresenter::NativeDialogPresenter(Engine& engine) : _engine(engine) {
    NativeDialogs::SetChangedListener([this] { Rebuild(); });
    Rebuild();
}

NativeDialogPresenter::~NativeDialogPresenter() {
    NativeDialogs::SetChangedListener({});
    if (GameObject* root = _root.Get()) _engine.Destroy(root);
}

void NativeDialogPresenter::Rebuild() {
    // The old view goes at the end of the frame (it may be the one whose button is being pressed).
    if (GameObject* old = _root.Get()) {
        old->SetActive(false);
        _engine.Destroy(old);
    }
    _root.Reset();
    const auto dialog = NativeDialogs::Top();
    const auto preloader = NativeDialogs::Preloader();
    if (!dialog && !preloader) return;

    GameObject* root = _engine.CreateObject("NativeDialogs");
    _engine.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 30000; // over the game and its own popups
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    _root = ObjectRef<GameObject>(root);

    auto* dim = _engine.CreateObject("Backdrop", root);
    Node(*dim, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    dim->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});

    if (dialog) {
        dim->AddComponent<Backdrop>()->dialogId = dialog->id;
        const float height = 520 + (dialog->buttonLabels.size() > 2 ? kButtonHeight : 0);
        auto* box = _engine.CreateObject("Dialog", root);
        Node(*box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kBoxWidth, height});
        box->AddComponent<Image>()->SetColor({0.97f, 0.97f, 0.97f, 1});
        Label(_engine, box, "Title", dialog->title, 52, {0, height / 2 - 70}, {kBoxWidth - 60, 90});
        Text* message = Label(_engine, box, "Message", dialog->message, 38, {0, 20}, {kBoxWidth - 80, height - 320});
        message->SetHorizontalOverflow(HorizontalWrapMode::Wrap);

        const std::size_t count = dialog->buttonLabels.size();
        const std::size_t perRow = count > 2 ? 1 : std::max<std::size_t>(count, 1);
        const float buttonWidth = (kBoxWidth - 60 - 20 * static_cast<float>(perRow - 1)) / static_cast<float>(perRow);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t row = i / perRow;
            const std::size_t column = i % perRow;
            auto* object = _engine.CreateObject("Button" + std::to_string(i), box);
            const float x = -kBoxWidth / 2 + 30 + buttonWidth / 2 + static_cast<float>(column) * (buttonWidth + 20);
            const float y = -height / 2 + 40 + kButtonHeight / 2 +
                            static_cast<float>((count + perRow - 1) / perRow - 1 - row) * (kButtonHeight + 10);
            Node(*object, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {buttonWidth, kButtonHeight});
            object->AddComponent<Image>()->SetColor({0.16f, 0.45f, 0.85f, 1});
            auto* button = object->AddComponent<Button>();
            button->onClick.Add([id = dialog->id, i] { NativeDialogs::Press(id, i); });
            Text* label =
                Label(_engine, object, "Label", dialog->buttonLabels[i], 40, {0, 0}, {buttonWidth, kButtonHeight});
            label->SetColor({1, 1, 1, 1});
        }
    } else if (preloader) {
        auto* box = _engine.CreateObject("Preloader", root);
        Node(*box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {700, 300});
        box->AddComponent<Image>()->SetColor({0.97f, 0.97f, 0.97f, 1});
        Label(_engine, box, "Title", preloader->title, 48, {0, 60}, {640, 80});
        Label(_engine, box, "Message", preloader->message, 36, {0, -40}, {640, 120});
    }
}

} // namespace engine
