// The views of the meta canvas, the three popups and the booster icon: plain panels, texts and
// buttons drawn by the engine's UI, each popup's window faded by its animator.

#include "platform/client/CoinBoosterButton.h"
#include "platform/client/MetaPopups.h"
#include "platform/client/TavrixMeta.h"

namespace platform {
namespace {

// Places a child by fractions of its parent: the zero offsets leave no margin, so the child's
// edges lie exactly on the anchors and follow the parent when it resizes. Fractions nest. With a
// window at 0.2 to 0.8 of its root's width, a child at 0.1 to 0.6 covers 0.2 + 0.1 * 0.6 = 0.26 to
// 0.2 + 0.6 * 0.6 = 0.56 of that root.
engine::RectTransform& Node(engine::GameObject& parent, const char* name, engine::Vector2 min, engine::Vector2 max) {
    engine::GameObject* object = parent.GetEngine().CreateObject(name, &parent);
    auto& rect = engine::RectTransform::Ensure(*object);
    rect.SetAnchors(min, max);
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return rect;
}

engine::Text* Label(engine::GameObject& parent, const char* name, engine::Vector2 min, engine::Vector2 max, int size) {
    auto* text = Node(parent, name, min, max).GetGameObject().AddComponent<engine::Text>();
    text->SetFontSize(size);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetColor(engine::Color(1, 1, 1, 1));
    // Text takes no pointer hits, so a press on a caption reaches the button or window that
    // carries it. Without this the labels covering the notification could intercept its swipes and
    // taps.
    text->raycastTarget = false;
    return text;
}

engine::Button* ButtonNode(engine::GameObject& parent, const char* name, const char* caption, engine::Vector2 min,
                           engine::Vector2 max, engine::Color color) {
    auto& rect = Node(parent, name, min, max);
    // The image gives the button a visible area the pointer can hit, which its caption does not
    // provide.
    rect.GetGameObject().AddComponent<engine::Image>()->SetColor(color);
    auto* button = rect.GetGameObject().AddComponent<engine::Button>();
    Label(rect.GetGameObject(), "Caption", {0, 0}, {1, 1}, 26)->SetText(caption);
    return button;
}

// A centred window with its alpha group, hidden until its animator opens it.
engine::GameObject& Window(engine::GameObject& root, MetaAnimator& animator, engine::Vector2 min, engine::Vector2 max) {
    // The root must span its own parent, because the window's anchors are fractions of the root.
    engine::RectTransform::Ensure(root).SetAnchors({0, 0}, {1, 1});
    auto& window = Node(root, "Window", min, max);
    window.GetGameObject().AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.1f, 0.22f, 0.96f));
    // The animator sits on the root and only the window is switched off below, so hiding the
    // window leaves the component that has to show it again untouched. Window and group must both
    // be set here, since the animator shows, fades and hides through them.
    animator.window = &window.GetGameObject();
    animator.group = window.GetGameObject().AddComponent<engine::CanvasGroup>();
    window.GetGameObject().SetActive(false);
    return window.GetGameObject();
}

} // namespace

// Each template is a function that fills the root object it is given. Within a popup the order
// matters: the animator comes first because Window wires itself into it, then the popup component,
// then the controls whose handlers capture the popup. Those handlers hold a raw pointer, which
// suits controls built under the popup's own root.
void RegisterMetaTemplates(engine::Engine& engine) {
    auto& templates = engine.GetTemplates();
    templates.Register("TavrixMetaContainer", [](engine::GameObject& root) {
        auto& rect = engine::RectTransform::Ensure(root);
        auto* container = root.AddComponent<TavrixMetaContainer>();
        container->canvas = root.AddComponent<engine::Canvas>();
        // A very high sorting order, so the popups on this canvas draw over canvases with a lower
        // one.
        container->canvas->sortingOrder = 32767;
        root.AddComponent<engine::CanvasScaler>();
        container->originToSpawn = &rect;
    });
    templates.Register("CoinBoosterPopup", [](engine::GameObject& root) {
        auto* animator = root.AddComponent<MetaAnimator>();
        engine::GameObject& window = Window(root, *animator, {0.2f, 0.3f}, {0.8f, 0.7f});
        auto* popup = root.AddComponent<CoinBoosterPopup>();
        popup->animator = animator;
        popup->descriptionText = Label(window, "Description", {0.05f, 0.4f}, {0.95f, 0.95f}, 34);
        engine::Button* accept =
            ButtonNode(window, "Accept", "Watch ad", {0.1f, 0.08f}, {0.6f, 0.32f}, engine::Color(0.2f, 0.65f, 0.3f, 1));
        // Accepting goes through Confirm and does not hide the window from here; closing is left
        // to the popup.
        accept->onClick.Add([popup] { popup->Confirm(); });
        engine::Button* close = ButtonNode(window, "Close", "No thanks", {0.65f, 0.08f}, {0.92f, 0.32f},
                                           engine::Color(0.45f, 0.25f, 0.3f, 1));
        // The close button hides the offer; the popup itself reports the refusal.
        close->onClick.Add([popup] { popup->Hide(); });
        // This has to be the button that received the Hide handler, otherwise a refusal could be
        // reported while the offer stays open.
        popup->SetCloseButton(close);
    });
    templates.Register("CoinBoosterConfirmationPopup", [](engine::GameObject& root) {
        auto* animator = root.AddComponent<MetaAnimator>();
        engine::GameObject& window = Window(root, *animator, {0.25f, 0.38f}, {0.75f, 0.62f});
        auto* popup = root.AddComponent<CoinBoosterConfirmationPopup>();
        popup->animator = animator;
        popup->descriptionText = Label(window, "Description", {0.05f, 0.5f}, {0.95f, 0.95f}, 30);
        // This text is fixed, so it is set once at build time; the timer label below starts
        // without text and is filled by the popup.
        popup->descriptionText->SetText("Coin booster active!");
        popup->timerText = Label(window, "Timer", {0.05f, 0.05f}, {0.95f, 0.5f}, 40);
    });
    templates.Register("NotificationsPopup", [](engine::GameObject& root) {
        auto* animator = root.AddComponent<MetaAnimator>();
        engine::GameObject& window = Window(root, *animator, {0.15f, 0.82f}, {0.85f, 0.97f});
        // Window has already added an image, so that one is recoloured instead of adding a second
        // to the same object.
        window.GetComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.15f, 0.05f, 0.96f));
        auto* popup = root.AddComponent<NotificationsPopup>();
        popup->animator = animator;
        popup->notificationTitle = Label(window, "Title", {0.03f, 0.5f}, {0.97f, 0.97f}, 28);
        popup->notificationText = Label(window, "Text", {0.03f, 0.03f}, {0.97f, 0.5f}, 22);
        // The gesture component is on the window and not on the full-size root, so touches outside
        // the notification strip are not taken as swipes. Each direction calls its own close
        // method, which lets the closing state match the way the player swiped.
        auto* swipe = window.AddComponent<SwipeToClose>();
        swipe->OnSwipeUp.Add([popup] { popup->CloseSwipeUp(); });
        swipe->OnSwipeLeft.Add([popup] { popup->CloseSwipeLeft(); });
        swipe->OnSwipeRight.Add([popup] { popup->CloseSwipeRight(); });
        swipe->OnClicked.Add([popup] { popup->OpenBoosterPopup(); });
    });
}

// Builds the icon directly under the safe area, without a template. The caller gets a plain
// pointer to a component on an object made by the engine.
CoinBoosterButton* BuildCoinBoosterButton(engine::Engine& engine, engine::RectTransform& safeArea) {
    engine::GameObject* object = engine.CreateObject("CoinBoosterButton", &safeArea.GetGameObject());
    auto& rect = engine::RectTransform::Ensure(*object);
    // Both anchors are the same point, the middle of the right edge, so the size delta is the real
    // size. With the pivot also on the right, the offset of -20 puts the icon from 170 to 20 units
    // left of that edge.
    rect.SetAnchors({1, 0.5f}, {1, 0.5f});
    rect.SetPivot({1, 0.5f});
    rect.SetSizeDelta({150, 150});
    rect.SetAnchoredPosition({-20, 0});
    object->AddComponent<engine::Image>()->SetColor(engine::Color(0.95f, 0.75f, 0.15f, 1));
    auto* animator = object->AddComponent<MetaAnimator>();
    // Only the pulse target is set; window and group stay null, as the icon is scaled and has no
    // window to fade.
    animator->pulseTarget = &rect;
    auto* drag = object->AddComponent<Draggable>();
    drag->rectTransform = &rect;
    drag->safeAreaRectTransform = &safeArea;
    auto* button = object->AddComponent<CoinBoosterButton>();
    button->animator = animator;
    button->mainView = &rect;
    button->button = object->AddComponent<engine::Button>();
    // The two labels split the height at 0.35 without overlapping: of 150 units, 97.5 go to this
    // one and 52.5 to the timer.
    Label(*object, "Coin", {0, 0.35f}, {1, 1}, 44)->SetText("x2");
    button->timerText = Label(*object, "Timer", {0, 0}, {1, 0.35f}, 22);
    // Anchors above 1 put the arrow outside the icon's rect, 45 units wide and 30 high for an icon
    // of 150. It starts inactive and is handed to the button to control.
    auto& arrow = Node(*object, "Arrow", {0.35f, 1.0f}, {0.65f, 1.2f});
    arrow.GetGameObject().AddComponent<engine::Image>()->SetColor(engine::Color(0.3f, 0.9f, 0.4f, 1));
    arrow.GetGameObject().SetActive(false);
    button->arrow = &arrow.GetGameObject();
    // Runs last, once both rects are assigned and the icon has its size and starting position.
    drag->Init();
    return button;
}

} // namespace platform
