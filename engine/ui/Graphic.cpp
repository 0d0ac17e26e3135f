/*
 * Supplies the measuring, caching and mesh building behind the Image and Text components. Image
 * computes from its sprite and settings on each call, while Text keeps its laid-out lines,
 * preferred sizes and texture key. The Text setters compare first and call Dirty() on a real
 * change, which sets the flag that Layout() checks and bumps the content version that the other
 * caches compare. The layout code reads the results through the preferred sizes and detects
 * changes through AddLayoutInputs.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <cstdio>

namespace engine {

void Graphic::Awake() {
    RectTransform::Ensure(GetGameObject());
}

RectTransform& Graphic::GetRectTransform() const {
    return RectTransform::Ensure(GetGameObject());
}

// ---- Image ----

void Image::SetNativeSize() {
    if (!_sprite) return;
    RectTransform& rt = GetRectTransform();
    // The anchors are brought together first, so that the size delta alone gives the size and no
    // anchor span adds to it.
    rt.SetAnchorMax(rt.AnchorMin());
    rt.SetSizeDelta(_sprite->NativeSize());
}

float Image::PreferredSize(int axis) const {
    if (!_sprite) return 0;
    // Borders are in sprite pixels, so borders of 20 in total at 2 pixels per unit ask for 10.
    if (settings.type == ImageType::Sliced) return _sprite->border.Total(axis) / _sprite->pixelsPerUnit;
    return _sprite->NativeSize()[axis];
}

void Image::AddLayoutInputs(LayoutInputs& in) const {
    // The pointer goes in before the early return, so assigning or clearing a sprite changes the
    // inputs too.
    in.AddPointer(_sprite.get());
    in.Add(static_cast<std::uint64_t>(settings.type));
    if (!_sprite) return;
    in.AddVector(_sprite->NativeSize());
    in.AddFloat(_sprite->border.Total(0));
    in.AddFloat(_sprite->border.Total(1));
    in.AddFloat(_sprite->pixelsPerUnit);
}

UiMesh Image::BuildMesh(const Color& color) const {
    return BuildMesh(GetRectTransform().GetRect(), color);
}

UiMesh Image::BuildMesh(Rect r, const Color& color) const {
    if (preserveAspect && _sprite && _sprite->region.width > 0 && _sprite->region.height > 0 && r.width > 0 &&
        r.height > 0) {
        const float spriteRatio = _sprite->region.width / _sprite->region.height;
        const float rectRatio = r.width / r.height;
        // The larger side is cut down and the remainder split evenly. A square sprite in a 200 by
        // 100 rectangle has ratio 1 against 2, so it becomes 100 wide and moves right by 50.
        if (spriteRatio > rectRatio) {
            const float h = r.width / spriteRatio;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        } else {
            const float w = r.height * spriteRatio;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        }
    }
    return BuildImageMesh(r, _sprite.get(), settings, color);
}

// ---- Text ----

void Text::SetText(std::string utf8) {
    if (utf8 != _text) {
        _text = std::move(utf8);
        Dirty();
    }
}
void Text::SetFont(std::string font) {
    if (font != _settings.font) {
        _settings.font = std::move(font);
        Dirty();
    }
}
void Text::SetFontSize(int size) {
    if (size != _settings.fontSize) {
        _settings.fontSize = size;
        Dirty();
    }
}
void Text::SetAlignment(TextAnchor a) {
    if (a != _settings.alignment) {
        _settings.alignment = a;
        Dirty();
    }
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m != _settings.horizontalOverflow) {
        _settings.horizontalOverflow = m;
        Dirty();
    }
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m != _settings.verticalOverflow) {
        _settings.verticalOverflow = m;
        Dirty();
    }
}
void Text::SetLineSpacing(float s) {
    if (s != _settings.lineSpacing) {
        _settings.lineSpacing = s;
        Dirty();
    }
}

const TextMeasurer& Text::Measurer() const {
    return UiSystem::Of(GetEngine()).Measurer();
}

const TextLayout& Text::Layout() const {
    return Layout(RectTransform::Ensure(GetGameObject()).GetRect().Size());
}

const TextLayout& Text::Layout(Vector2 size) const {
    const TextMeasurer& m = Measurer();
    // The measurer is compared by address, so switching to another one lays the text out again
    // even if nothing else changed. The returned reference shows the new lines after a later call
    // with another size.
    if (_dirty || _layoutSize != size || _layoutMeasurer != &m) {
        _layout = LayoutText(m, _text, _settings, size.x, size.y);
        _layoutSize = size;
        _layoutMeasurer = &m;
        _dirty = false;
        ++_layoutVersion;
    }
    return _layout;
}

std::string Text::CacheKey(float pixelScale) const {
    return CacheKey(pixelScale, RectTransform::Ensure(GetGameObject()).GetRect().Size());
}

const std::string& Text::CacheKey(float pixelScale, Vector2 size) const {
    // The stored version starts at 0 and the content version at 1, so the first call builds the
    // key.
    if (_keyVersion == _contentVersion && _keySize == size && _keyScale == pixelScale) return _key;
    _keyVersion = _contentVersion;
    _keySize = size;
    _keyScale = pixelScale;
    const Rect r{0, 0, size.x, size.y};
    char buf[160];
    std::snprintf(buf, sizeof buf, "|%d|%d|%d|%d|%.3f|%.2fx%.2f|%.4f|", _settings.fontSize,
                  static_cast<int>(_settings.alignment), static_cast<int>(_settings.horizontalOverflow),
                  static_cast<int>(_settings.verticalOverflow), static_cast<double>(_settings.lineSpacing),
                  static_cast<double>(r.width), static_cast<double>(r.height), static_cast<double>(pixelScale));
    // Font and text are joined as strings outside the fixed buffer, so their length cannot cut off
    // the numbers.
    _key = _settings.font + buf + _text;
    return _key;
}

void Text::AddLayoutInputs(LayoutInputs& in) const {
    // The content version stands for the text and its settings together, as the setters bump it on
    // each change.
    in.Add(_contentVersion);
    in.AddPointer(&Measurer());
}

float Text::PreferredWidth() const {
    const TextMeasurer& m = Measurer();
    if (_prefWidthVersion != _contentVersion || _prefWidthMeasurer != &m) {
        _prefWidth = PreferredTextWidth(m, _text, _settings);
        _prefWidthVersion = _contentVersion;
        _prefWidthMeasurer = &m;
    }
    return _prefWidth;
}

float Text::PreferredHeight() const {
    const Rect r = RectTransform::Ensure(GetGameObject()).GetRect();
    const TextMeasurer& m = Measurer();
    // Wrapped height depends on the width, so the current width is part of the cache check; the
    // width must be settled before this is asked.
    if (_prefHeightVersion != _contentVersion || _prefHeightMeasurer != &m || _prefHeightWidth != r.width) {
        _prefHeight = PreferredTextHeight(m, _text, _settings, r.width);
        _prefHeightVersion = _contentVersion;
        _prefHeightMeasurer = &m;
        _prefHeightWidth = r.width;
    }
    return _prefHeight;
}

} // namespace engine
