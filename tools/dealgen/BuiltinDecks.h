#pragma once

#include <string_view>

namespace dealgen {

inline constexpr int kBuiltinDealsPerMode = 3;

// The deck string of built-in first-game deal `index` (0..2) of a draw mode (1 or 3); empty for
// anything else.
std::string_view BuiltinDeckString(int drawCount, int index);

} // namespace dealgen
