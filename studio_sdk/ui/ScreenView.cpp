/*
 * Passes visibility changes of a screen to its animator and hooks, and switches style variants on
 * or off.
 */
#include "studio_sdk/ui/ScreenView.h"

namespace norrel {

void ScreenView::Toggle(bool visible) {
    if (visible == _isVisible) return;
    // Stored before the hooks run, so OnShow and OnHide already see the new state through
    // IsVisible.
    _isVisible = visible;
    if (Animator* target = animator.Get()) target->SetBool(animatorActiveParameterName, visible);
    if (visible)
        OnShow();
    else
        OnHide();
}

void TestableEntrySelector::Init(const std::string& style) {
    if (entries.empty()) {
        engine::Log::Warning("[TestableEntrySelector][Init] Entries list is empty");
        return;
    }
    bool matched = false;
    for (const TestableEntry& entry : entries) {
        bool on = entry.styleName == style;
        matched = matched || on;
        if (engine::GameObject* target = entry.Target()) target->SetActive(on);
    }
    // Must follow the loop, which has just deactivated the first entry too.
    if (!matched)
        if (engine::GameObject* first = entries.front().Target()) first->SetActive(true);
}

} // namespace norrel
