#pragma once

// Screens that adapt to the orientation watcher: objects shown only in portrait or only in
// landscape, the canvas scaler's width-or-height match, and each subclass's own reaction; and
// layout values picked by the screen's ratio class. Main thread only.

#include <array>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "game/ui/layout/ScreenRatio.h"

namespace gameui {

class CanvasSmartOrientation : public engine::Component {
public:
    enum class LandscapeMatchingMode {
        WIDTH = 0,
        HEIGHT = 1,
        AS_PORTRAIT = 3
    };

    std::vector<engine::ObjectRef<engine::GameObject>> portraitOnlyObjects;
    std::vector<engine::ObjectRef<engine::GameObject>> landscapeOnlyObjects;
    bool useMatchLandSpace = false;
    LandscapeMatchingMode landscapeMatching = LandscapeMatchingMode::AS_PORTRAIT;

    // The objects and the subclass's reaction again for the watcher's orientation (not the canvas
    // matching), at most once per game-time value.
    void Refresh();
    void ChangeLayout(bool isVertical);
    // The shorter screen side over the longer.
    float AspectRatio() const;

protected:
    void Start() override;
    virtual void ChangeCanvasMatching(bool isVertical);
    virtual void UpdateObjects(bool isVertical);
    virtual void OnDeviceOrientationChanged(bool isVertical) = 0;
    engine::CanvasScaler* Scaler();

private:
    engine::Connection _connection;
    double _timeRefresh = -1;
};

// The canvas matches width in portrait and height in landscape.
class SmartOrientationSimple : public CanvasSmartOrientation {
protected:
    void OnDeviceOrientationChanged(bool isVertical) override;
};

// Minimum sizes of a layout element, or paddings and spacing of a layout group, by ratio class; a
// value left at its default changes nothing. Every live one sets its values again on UpdateLayouts.
class LayoutSupportDisplay : public engine::Component {
public:
    enum class LayoutSupportType {
        Element = 0,
        Group = 1
    };
    struct LayoutValue {
        float minWidth = 0, minHeight = 0;
        bool useDefaultValue = true;
        bool useRateRect = false; // the minimum sizes divide the target's own size
    };
    struct HorizontalOrVerticalLayoutValue {
        float left = 0, right = 0, top = 0, bottom = 0, spacing = 0;
        bool useDefaultValue = true;
    };

    LayoutSupportType layoutSupportType = LayoutSupportType::Element;
    engine::RectTransform* rectTarget = nullptr; // none: this object's rectangle
    // By ratio class: Normal, Large2, Equal2, Tablet.
    std::array<LayoutValue, 4> layoutValues{};
    std::array<HorizontalOrVerticalLayoutValue, 4> layoutGroupValues{};
    bool isUpdate = false;

    static void UpdateLayouts();
    void SetupLayout();

protected:
    void Start() override;

private:
    engine::Connection _connection;
};

} // namespace gameui
