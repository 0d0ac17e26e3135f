#pragma once

// A screen shown and hidden through one animator flag, and a selector that shows one of several
// presentation variants by style name.

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "studio_sdk/utils/Animator.h"

namespace norrel {

class ScreenView : public engine::Component {
public:
    engine::ObjectRef<Animator> animator;
    std::string animatorActiveParameterName = "active";

    bool IsVisible() const { return _isVisible; }
    // Sets the flag and calls OnShow or OnHide, only when visibility changes.
    void Toggle(bool visible);

protected:
    virtual void OnShow() {}
    virtual void OnHide() {}

private:
    bool _isVisible = false;
};

struct TestableEntry {
    std::string styleName;
    engine::ObjectRef<engine::GameObject> target;
    const std::string& Style() const { return styleName; }
    engine::GameObject* Target() const { return target.Get(); }
};

class TestableEntrySelector : public engine::Component {
public:
    std::vector<TestableEntry> entries;
    // Activates the entries of that style (all of them) and deactivates the others; the first entry
    // when none has it.
    void Init(const std::string& style);
};

} // namespace norrel
