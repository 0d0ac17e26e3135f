#pragma once
// The UI toolkit of the engine layer (the engine model's canvases, rect transforms, images, texts,
// canvas groups, buttons, toggles, input fields, layout groups, scroll views and pointer events).
//
// Nodes
//   A UI node is an engine GameObject with a RectTransform; the hierarchy is the GameObject's
//   (parent, children, sibling order), so the game attaches its own components to UI nodes.
//     GameObject* card = engine.CreateObject("Card", parentObject);
//     auto& rt = RectTransform::Ensure(*card);      // or AddComponent<Image>(), which adds one
//     rt.SetAnchors({0.5f, 1}, {0.5f, 1}); rt.SetPivot({0.5f, 1}); rt.SetSizeDelta({120, 170});
//     rt.SetAnchoredPosition({0, -90}); rt.SetLocalScale({0.8f, 0.8f}); rt.SetLocalRotation(15);
//     rt.Position(); rt.SetPosition(world);          // world position of the pivot
//     rt.SetParent(otherRt, /*worldPositionStays=*/true);
//   World space is screen pixels, origin bottom-left, y up. A root Canvas (with an optional
//   CanvasScaler: reference resolution, match width or height, settable at run time) spans the
//   screen; canvas units × Canvas::ScaleFactor() = pixels.
//
// Graphics
//   Image: SetSprite(shared Sprite{texture, textureWidth/Height, region, border, pixelsPerUnit}),
//   settings.type Simple / Sliced (9-slice) / Filled (fill method, origin, SetFillAmount),
//   SetColor (tint), raycastTarget. Text: SetText (UTF-8), SetFont, SetFontSize, SetColor,
//   SetAlignment, SetHorizontalOverflow (wrap), SetVerticalOverflow, Layout() (cached lines),
//   CacheKey(). Text is measured by UiSystem::Measurer(): FixedTextMeasurer (headless, same on
//   every machine) unless the renderer installs one with SetTextMeasurer.
//   CanvasGroup: alpha, interactable, blocksRaycasts, ignoreParentGroups. RectMask2D: clipping.
//
// Controls (Selectable.h, ScrollRect.h)
//   Button (onClick), Toggle (isOn, onValueChanged, ToggleGroup), InputField (text, onValueChanged,
//   onEndEdit), ScrollRect (content, viewport, horizontal/vertical, clamped movement), Dropdown
//   (options, value, onValueChanged, a list opened over the canvas; Dropdown.h).
//   SpriteRenderer (SpriteRenderer.h): a scene picture at the sprite's own size on the node's pivot.
//
// Layout (Layout.h)
//   LayoutElement (min / preferred / flexible, ignoreLayout), HorizontalLayoutGroup,
//   VerticalLayoutGroup, GridLayoutGroup, ContentSizeFitter; UpdateCanvases lays out again only
//   the layout roots whose inputs changed (MarkLayoutForRebuild for what it cannot see).
//
// Input (Input.h, EventSystem.h)
//   UiSystem::Of(engine).GetInput(): producers push pointer, key, text, scroll and resize events in
//   window coordinates (y down) at any time; the engine's input phase applies them, updates the
//   canvases and delivers pointer events (down, up, click, begin drag, drag, end drag) to the
//   topmost hit target through the handler interfaces. TouchCount(), GetMouseButton*,
//   MousePosition(), BackPressedThisFrame() (Escape), IsPortrait() (a resize is the desktop's
//   orientation change), Dpi(); EventSystem::pixelDragThreshold, DragThresholdForDpi().
//
// Rendering (UiSystem.h)
//   UiSystem::BuildDrawList() gives the frame's draw items in draw order (canvases by sorting
//   order, then hierarchy order), each with triangles in window pixels (y down), a texture name or
//   none, the final colour (group alpha applied) and an optional clip rectangle; texts come with
//   their laid-out lines, box size, pixel scale and a cache key for their texture. The renderer
//   only reads; it never changes the tree.

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"
