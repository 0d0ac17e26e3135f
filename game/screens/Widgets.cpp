/*
 * Creates the nodes, labels and buttons that the screens are put together from, and turns text
 * keys into shown text. The functions keep no state of their own: Tr resolves a key at the moment
 * of the call, while Localize attaches a component that holds the key. Button texts sit in a child
 * named "Label", and SetButtonLabel and ButtonLabel depend on that name.
 */
#include "game/screens/Widgets.h"

#include "game/ui/fx/Effects.h"

#include "kit/localization/LanguageController.h"
#include "kit/localization/LocalizationController.h"
#include "kit/localization/TextLocalizator.h"

namespace screens {

using namespace engine;

std::string Tr(const std::string& key) {
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    if (key.rfind("txt_", 0) != 0) return key;
    // A key with no text in the selected language, or with an empty one, comes back unchanged, so
    // a gap shows as the key and not as a blank.
    if (!kit::LocalizationController::IsExist(key, kit::LanguageController::languageSelected())) return key;
    std::string text = kit::LocalizationController::GetLocalizedString(key);
    return text.empty() ? key : text;
}

// The size is added to the span between the anchors: anchors 0 to 1 with a width of -60 give the
// parent's width less 60, while equal anchors make it the plain size.
GameObject* Node(Engine& engine, const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 pivot, Vector2 position, Vector2 size) {
    return UiBuilder(engine)
        .Node(name, parent)
        .Anchors(anchorMin, anchorMax)
        .Pivot(pivot)
        .Position(position)
        .Size(size);
}

GameObject* FillNode(Engine& engine, const std::string& name, GameObject* parent, float inset) {
    // Doubled because the centred pivot shares the loss between both sides: an inset of 6 takes 12
    // off the width, 6 at each edge.
    return Node(engine, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
}

Text* Localize(Text* label, const std::string& key) {
    if (!label || key.rfind("txt_", 0) != 0) return label;
    // Tested against the default language, not the selected one as in Tr, so a label whose key
    // lacks a text in the current language still gets its localizer.
    if (!kit::LocalizationController::IsExist(key, kit::LanguageController::languageDefault())) return label;
    label->GetGameObject().AddComponent<kit::TextUILocalizator>()->SetKey(key);
    return label;
}

Text* Label(GameObject* o, const std::string& text, int size, Color color) {
    auto* label = o->AddComponent<Text>();
    label->SetText(text);
    label->SetFont("DejaVuSans-Bold");
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(TextAnchor::MiddleCenter);
    // The text must not catch the pointer, or it would cover the button image beneath it.
    label->raycastTarget = false;
    return label;
}

Text* KeyText(NodeBuilder node, const std::string& key, int size, const std::string& font) {
    return Localize(node.Text(Tr(key), size).Font(font).Get<Text>(), key);
}

NodeBuilder ScreenWindow(Engine& engine, const std::string& name, GameObject* holder, const std::string& headerKey) {
    NodeBuilder window = UiBuilder(engine).Node(name, holder).Fill().Image(nullptr, Color(0.06f, 0.1f, 0.2f, 0.98f));
    KeyText(window.Child("Header").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Position({0, -30}).Size({-60, 100}),
            headerKey, 54);
    return window;
}

GameObject* BottomButton(Engine& engine, const std::string& name, GameObject* parent, const std::string& key, int color,
                         float y, std::function<void()> onClick) {
    GameObject* b = MakeButton(engine, name, parent, key, color, std::move(onClick));
    // Replaces the centre anchors and the 260 by 100 size that MakeButton gives.
    NodeBuilder(engine, *b).Anchor({0.5f, 0}).Pivot({0.5f, 0}).Position({0, y}).Size({400, 110});
    return b;
}

NodeBuilder TextButton(NodeBuilder node, const std::string& key, int color, int fontSize, Vector2 inset,
                       std::function<void()> onClick) {
    node.Image(nullptr, ButtonColor(color)).Button(std::move(onClick));
    // Here inset is the total taken off the width and height, unlike FillNode's, which counts for
    // each side.
    node.Child("Label").Fill().Size({-inset.x, -inset.y}).Text(Tr(key), fontSize).Font("DejaVuSans-Bold");
    return node;
}

Color ButtonColor(int index) {
    switch (index) {
    case 1:
        return Color(0.18f, 0.62f, 0.25f);
    case 2:
        return Color(0.85f, 0.33f, 0.18f);
    // Index 0 and unknown indexes share this colour.
    default:
        return Color(0.2f, 0.45f, 0.85f);
    }
}

GameObject* MakeButton(Engine& engine, const std::string& name, GameObject* parent, const std::string& key, int color,
                       std::function<void()> onClick) {
    GameObject* o = Node(engine, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {260, 100});
    auto* image = o->AddComponent<Image>();
    image->SetColor(ButtonColor(color));
    auto* button = o->AddComponent<Button>();
    button->SetTargetGraphic(image);
    // An empty function is not subscribed, since calling one throws; such a button is drawn but
    // does nothing of its own.
    if (onClick) button->onClick.Add([onClick = std::move(onClick)] { onClick(); });
    o->AddComponent<gameui::SoundButton>();
    Localize(Label(FillNode(engine, "Label", o, 6), Tr(key), 34), key);
    return o;
}

void SetButtonLabel(GameObject* button, const std::string& text) {
    if (!button) return;
    if (GameObject* label = button->FindChild("Label"))
        if (auto* t = label->GetComponent<Text>()) t->SetText(text);
}

std::string ButtonLabel(const GameObject* button) {
    if (!button) return {};
    if (const GameObject* label = button->FindChild("Label"))
        if (const auto* t = label->GetComponent<Text>()) return t->GetText();
    return {};
}

} // namespace screens
