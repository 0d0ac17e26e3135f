#pragma once
// Builds UI nodes in a few readable lines: a named node under a parent, then its rectangle, layout
// and content, each by name instead of by position in a long argument list.
//     UiBuilder ui(engine, canvas);
//     Text* status = ui.Node("Status").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Position({0, 30})
//                        .Size({-80, 80}).Image(panel, Color(0, 0, 0, 0.45f)).Sliced().Get<Text>();
//     NodeBuilder row = ui.Node("Buttons", box).Fill().Row(20).ExpandChildren(true, true);
//     row.Child("Ok").Preferred(200, 120).Image().Button([] { ... }).Child("Label").Fill().Text("OK", 40);
// A new node has the rect transform's defaults (centred anchors and pivot, 100 × 100) until told
// otherwise. Main thread only.

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <string>
#include <utility>

namespace engine {

class NodeBuilder {
public:
    NodeBuilder(Engine& engine, GameObject& object) : _engine(&engine), _object(&object) {}

    // The rectangle (RectTransform.h).
    NodeBuilder& Anchors(Vector2 min, Vector2 max);
    // Both anchors on one point of the parent.
    NodeBuilder& Anchor(Vector2 point) { return Anchors(point, point); }
    NodeBuilder& Pivot(Vector2 pivot);
    NodeBuilder& Position(Vector2 anchoredPosition);
    NodeBuilder& Size(Vector2 sizeDelta);
    // Stretched over the whole parent (Size then insets it: {-24, -24} leaves 12 on each side).
    NodeBuilder& Fill();
    // A fixed size, placed by its centre relative to the parent's centre.
    NodeBuilder& Centered(Vector2 size, Vector2 position = {});
    // The size a parent's layout group gives it (a LayoutElement), which is also its size until the
    // layout runs.
    NodeBuilder& Preferred(float width, float height);

    // A layout group that places the children side by side or one under the other, with the
    // spacing between them; children keep their preferred sizes unless ExpandChildren says so.
    NodeBuilder& Row(float spacing = 0);
    NodeBuilder& Column(float spacing = 0);
    // Of the node's layout group.
    NodeBuilder& Padding(RectOffset padding);
    NodeBuilder& ChildAlignment(TextAnchor alignment);
    NodeBuilder& ExpandChildren(bool width, bool height);

    // A UI image (a plain colour block without a sprite).
    NodeBuilder& Image(SpritePtr sprite = nullptr, Color color = Color::White());
    NodeBuilder& Sliced();
    // A label. Labels let taps through to what is under them.
    NodeBuilder& Text(const std::string& text, int fontSize, Color color = Color::White());
    // Of the label.
    NodeBuilder& Align(TextAnchor alignment);
    NodeBuilder& Font(std::string font);
    NodeBuilder& Wrap();
    // The node's graphics let taps through.
    NodeBuilder& NoRaycast();
    // A button tinting the node's image, calling onClick.
    NodeBuilder& Button(std::function<void()> onClick = {});

    // Any other component.
    template <typename T, typename... A>
    NodeBuilder& Add(A&&... args) {
        _object->AddComponent<T>(std::forward<A>(args)...);
        return *this;
    }
    template <typename T>
    T* Get() const {
        return _object->GetComponent<T>();
    }

    // A new node under this one.
    NodeBuilder Child(std::string name) const;

    GameObject* Object() const { return _object; }
    operator GameObject*() const { return _object; }
    RectTransform& Rect() const { return RectTransform::Ensure(*_object); }

private:
    HorizontalOrVerticalLayoutGroup& Group(bool vertical, float spacing);
    LayoutGroup* AnyGroup() const;
    engine::Text* Label() const;

    Engine* _engine;
    GameObject* _object;
};

class UiBuilder {
public:
    // Nodes without a parent of their own go under root (none: the scene's top level).
    explicit UiBuilder(Engine& engine, GameObject* root = nullptr) : _engine(engine), _root(root) {}

    NodeBuilder Node(std::string name, GameObject* parent = nullptr);

private:
    Engine& _engine;
    GameObject* _root;
};

} // namespace engine
