#pragma once

namespace gameui {

// The orientation setting: follow the device, or keep portrait or landscape.
enum class OrientationType {
    Auto = 0,
    Portrait = 1,
    LandSpace = 2
};

} // namespace gameui
