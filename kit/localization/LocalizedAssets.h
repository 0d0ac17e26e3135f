#pragma once

// The assets the localizers read: text assets of the engine's resources and sprites of its texture
// store, each by name.

#include "engine/ui/Sprite.h"

#include <optional>
#include <string>

namespace kit::localized {

// The text of the resource asset, none when it is missing.
std::optional<std::string> LoadText(const std::string& name);
// The whole texture of that name as a sprite, loaded on first use; none for an empty name or a
// missing picture.
engine::SpritePtr SpriteNamed(const std::string& name);

} // namespace kit::localized
