/*
 * Combines the canvas groups that apply to an object by walking from it up through its ancestors,
 * multiplying alphas (0.5 under 0.5 gives 0.25) and requiring every counted group to allow input
 * or raycasts.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

namespace {

// Visits enabled groups, nearest object first, until f returns false. ignoreParentGroups takes
// effect only after the whole object is done, so sibling groups on it still count.
template <typename F>
void ForEachGroup(const GameObject& object, const F& f) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            if (!f(*g)) return;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}

} // namespace

float GroupAlphaOf(const GameObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool GroupsInteractable(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        if (!g.interactable) ok = false;
        return ok;
    });
    return ok;
}

bool GroupsBlockRaycasts(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) ok = false;
        return ok;
    });
    return ok;
}

} // namespace engine
