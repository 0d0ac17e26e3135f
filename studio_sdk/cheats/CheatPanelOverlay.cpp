/*
 * Builds the debug overlay as a tree of UI objects and joins its parts with callbacks. Two assets
 * carry the control flow: the gate writes its verdict into the bool variable, the tap detector
 * reads that variable and raises the event, and a listener on the root answers by activating the
 * panel. The view components on the panel then raise their texts into labels captured by
 * reference. Order matters during the build: a component that looks for a sibling, or a callback
 * that must hear an early event, depends on what was added before it.
 */
#include "studio_sdk/cheats/CheatPanelOverlay.h"

#include "engine/ui/Ui.h"
#include "studio_sdk/cheats/Cheats.h"

namespace norrel {

namespace {

engine::RectTransform& Node(engine::Engine& engine, const char* name, engine::GameObject* parent) {
    return engine::RectTransform::Ensure(*engine.CreateObject(name, parent));
}

// Zero offsets make the rectangle fill exactly the given fraction of its parent at any screen
// size: {0.03, 0.12} to {0.5, 0.97} covers 47% of the width and 85% of the height.
void Stretch(engine::RectTransform& rect, engine::Vector2 min, engine::Vector2 max) {
    rect.SetAnchors(min, max);
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

engine::Text& Label(engine::Engine& engine, const char* name, engine::GameObject* parent, engine::Vector2 min,
                    engine::Vector2 max, int size) {
    auto& rect = Node(engine, name, parent);
    Stretch(rect, min, max);
    auto* text = rect.GetGameObject().AddComponent<engine::Text>();
    text->SetFontSize(size);
    text->SetAlignment(engine::TextAnchor::UpperLeft);
    text->SetColor(engine::Color(0.9f, 1.0f, 0.9f, 1.0f));
    // Keeps the text out of pointer hits, so a caption does not take the click meant for its
    // button.
    text->raycastTarget = false;
    return *text;
}

engine::Button& ButtonNode(engine::Engine& engine, const char* name, const char* caption, engine::GameObject* parent,
                           engine::Vector2 min, engine::Vector2 max) {
    auto& rect = Node(engine, name, parent);
    Stretch(rect, min, max);
    rect.GetGameObject().AddComponent<engine::Image>()->SetColor(engine::Color(0.25f, 0.25f, 0.3f, 1.0f));
    auto* button = rect.GetGameObject().AddComponent<engine::Button>();
    engine::Text& text = Label(engine, "Caption", &rect.GetGameObject(), {0, 0}, {1, 1}, 22);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetText(caption);
    return *button;
}

} // namespace

engine::GameObject* CheatPanelOverlay::Build(engine::Engine& engine, engine::GameEvent* openCheatPanel,
                                             engine::BoolVariable* isCheatsAllowed) {
    // The gate's callback below uses the variable without a check of its own, so both assets are
    // required up front, before an object is created.
    if (!openCheatPanel || !isCheatsAllowed) return nullptr;
    engine::GameObject* root = engine.CreateObject("[CheatOverlay]");
    engine.DontDestroyOnLoad(root);
    engine::RectTransform::Ensure(*root);
    root->AddComponent<engine::Canvas>()->sortingOrder = 1000;

    // Who may open the panel: written to the variable the tap detector reads.
    auto* gate = root->AddComponent<DevelopmentModeChecker>();
    gate->onDevelopmentModeDetected.Add([isCheatsAllowed](bool allowed) { isCheatsAllowed->SetValue(allowed); });
    // A verdict raised before the callback above was added did not reach the variable, so the
    // check runs again now that it is connected.
    gate->ValidateState();

    // The tap target: invisible, in the top-left corner.
    auto& tap = Node(engine, "CheatTap", root);
    // Anchors and pivot share the top-left corner, so the 120 by 80 area stays there whatever the
    // screen size.
    tap.SetAnchors({0, 1}, {0, 1});
    tap.SetPivot({0, 1});
    tap.SetSizeDelta({120, 80});
    tap.SetAnchoredPosition({0, 0});
    tap.GetGameObject().AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0));
    // Must come before the detector, whose Awake looks for a Button on the same object and only
    // logs a warning when there is none.
    tap.GetGameObject().AddComponent<engine::Button>();
    tap.GetGameObject().AddComponent<CheatTapDetector>(openCheatPanel, isCheatsAllowed);

    // The panel, hidden until the event opens it.
    auto& panelRect = Node(engine, "CheatPanel", root);
    Stretch(panelRect, {0, 0}, {1, 1});
    engine::GameObject* panel = &panelRect.GetGameObject();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0.05f, 0.07f, 0.1f, 0.94f));
    // Switched off before the views are added, so they build their texts when the panel opens,
    // after their callbacks are in place.
    panel->SetActive(false);

    engine::Text& info = Label(engine, "DebugInfo", panel, {0.03f, 0.12f}, {0.5f, 0.97f}, 18);
    auto* debugText = panel->AddComponent<CheatPanel>();
    debugText->onDebugInfoContentChanged.Add([&info](const std::string& text) { info.SetText(text); });

    engine::Text& report = Label(engine, "RemoteConfig", panel, {0.52f, 0.2f}, {0.97f, 0.97f}, 16);
    auto* remote = panel->AddComponent<RemoteConfigReportProvider>();
    remote->onPrint.Add([&report](const std::string& text) { report.SetText(text); });

    engine::Text& performance = Label(engine, "Performance", panel, {0.52f, 0.12f}, {0.97f, 0.2f}, 18);
    auto* monitor = panel->AddComponent<PerformanceMonitor>();
    monitor->onPerformanceUpdated.Add([&performance](const std::string& text) { performance.SetText(text); });

    engine::Button& copy = ButtonNode(engine, "Copy", "Copy", panel, {0.03f, 0.02f}, {0.3f, 0.1f});
    copy.onClick.Add([debugText] { debugText->CopyDebugInfoToClipboard(); });
    engine::Button& close = ButtonNode(engine, "Close", "Close", panel, {0.7f, 0.02f}, {0.97f, 0.1f});
    close.onClick.Add([panel] { panel->SetActive(false); });

    // The listener sits on the root because the panel itself is inactive at the moment the event
    // has to be heard.
    root->AddComponent<engine::GameEventListener>(openCheatPanel, [panel] { panel->SetActive(true); });
    return root;
}

} // namespace norrel
