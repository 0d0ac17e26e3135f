#pragma once
// Alpha groups and rectangular clipping.

#include "engine/core/Object.h"

namespace engine {

// Applies to its object and everything below it: alpha multiplies the drawn colours; with
// interactable off the selectables below ignore input (they still block raycasts); with
// blocksRaycasts off nothing below is hit by pointer raycasts (touches pass through to what lies
// underneath). ignoreParentGroups stops the groups above from counting.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips drawing and raycasts of everything below it to its own rectangle (scroll-view viewports).
class RectMask2D : public Component {};

// Combined values of the enabled groups on an object and its ancestors.
float GroupAlphaOf(const GameObject& object);
bool GroupsInteractable(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

} // namespace engine
