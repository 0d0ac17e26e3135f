#pragma once
// Drawable UI components: Image and Text, both Graphics (a colour, a raycast-target flag).

#include "engine/core/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mesh.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"

#include <cstdint>
#include <string>

namespace engine {

class RectTransform;

class Graphic : public Component, public ILayoutElement {
public:
    // Whether pointer raycasts hit this graphic (a hit blocks what lies below it).
    bool raycastTarget = true;

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    // Alpha of the colour only (fades).
    void SetAlpha(float a) { _color.a = a; }
    // The tint of a selectable's transition, multiplied into the drawn colour (kept apart from the
    // colour so that the game's own colour changes and the press tint do not overwrite each other).
    const Color& TransitionTint() const { return _tint; }
    void SetTransitionTint(const Color& c) { _tint = c; }

    RectTransform& GetRectTransform() const;
    virtual bool IsText() const { return false; }

    // Graphics other than Image and Text (a particle emitter drawn in the UI, say) fill a mesh in
    // their local space (y up) with `color` applied, and name their texture ("" for plain colour);
    // false draws nothing this frame.
    virtual bool PopulateMesh(UiMesh& /*mesh*/, std::string& /*texture*/, const Color& /*color*/) const {
        return false;
    }

protected:
    void Awake() override;

private:
    Color _color = Color::White();
    Color _tint = Color::White();
};

class Image : public Graphic {
public:
    ImageMeshSettings settings; // type, fill method / origin / amount, fill centre
    bool preserveAspect = false;

    const SpritePtr& GetSprite() const { return _sprite; }
    void SetSprite(SpritePtr sprite) { _sprite = std::move(sprite); }
    ImageType Type() const { return settings.type; }
    void SetType(ImageType t) { settings.type = t; }
    float FillAmount() const { return settings.fillAmount; }
    void SetFillAmount(float f) { settings.fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
    // Sizes the rect transform to the sprite's native size.
    void SetNativeSize();

    // The mesh in local space; with preserveAspect the picture keeps the sprite's aspect, centred.
    UiMesh BuildMesh(const Color& color) const;
    // The same for a known rectangle (the draw list has it at hand).
    UiMesh BuildMesh(Rect rect, const Color& color) const;

    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }
    // The sprite's size; a sliced image asks only for its borders (its centre stretches).
    float PreferredWidth() const override { return PreferredSize(0); }
    float PreferredHeight() const override { return PreferredSize(1); }
    void AddLayoutInputs(LayoutInputs& in) const override;

private:
    float PreferredSize(int axis) const;

    SpritePtr _sprite;
};

class Text : public Graphic {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string utf8);
    const std::string& Font() const { return _settings.font; }
    void SetFont(std::string font);
    int FontSize() const { return _settings.fontSize; }
    void SetFontSize(int size);
    TextAnchor Alignment() const { return _settings.alignment; }
    void SetAlignment(TextAnchor a);
    HorizontalWrapMode HorizontalOverflow() const { return _settings.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode VerticalOverflow() const { return _settings.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m);
    float LineSpacing() const { return _settings.lineSpacing; }
    void SetLineSpacing(float s);
    const TextSettings& Settings() const { return _settings; }

    bool IsText() const override { return true; }

    // The lines laid out in the current rectangle, measured with the UI system's measurer. Cached:
    // recomputed only when the text, its settings, the rectangle's size or the measurer change.
    const TextLayout& Layout() const;
    // The same for a known size of the rectangle (the draw list has it at hand).
    const TextLayout& Layout(Vector2 rectSize) const;
    // Key of the rendered texture: equal keys give equal pictures (colour is applied by the
    // renderer as a tint and is not part of it). The pixel scale is the canvas scale factor.
    // Kept until the text, its settings, its size or the scale change.
    std::string CacheKey(float pixelScale) const;
    const std::string& CacheKey(float pixelScale, Vector2 rectSize) const;
    // Bumped whenever the laid-out lines change; renderers may compare it instead of the key.
    std::uint64_t LayoutVersion() const {
        Layout();
        return _layoutVersion;
    }

    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    void AddLayoutInputs(LayoutInputs& in) const override;

private:
    const TextMeasurer& Measurer() const;
    void Dirty() {
        _dirty = true;
        ++_contentVersion;
    }

    std::string _text;
    TextSettings _settings;
    mutable bool _dirty = true;
    mutable TextLayout _layout;
    mutable Vector2 _layoutSize{-1, -1};
    mutable const TextMeasurer* _layoutMeasurer = nullptr;
    mutable std::uint64_t _layoutVersion = 0;
    // Preferred sizes are asked for several times per layout pass; measure once per change.
    std::uint64_t _contentVersion = 1;
    mutable std::uint64_t _prefWidthVersion = 0;
    mutable const TextMeasurer* _prefWidthMeasurer = nullptr;
    mutable float _prefWidth = 0;
    mutable std::uint64_t _prefHeightVersion = 0;
    mutable const TextMeasurer* _prefHeightMeasurer = nullptr;
    mutable float _prefHeightWidth = -1;
    mutable float _prefHeight = 0;
    mutable std::string _key;
    mutable std::uint64_t _keyVersion = 0;
    mutable Vector2 _keySize{-1, -1};
    mutable float _keyScale = -1;
};

} // namespace engine
