#include "tools/dealgen/BuiltinDecks.h"

#include "game/rules/SolutionAsset.h"

namespace dealgen {

// The game holds the built-in decks; solving exactly those keeps their solutions matching.
static_assert(kBuiltinDealsPerMode == game::CData::COUNT);

std::string_view BuiltinDeckString(int drawCount, int index) {
    if (drawCount != 1 && drawCount != 3) return {};
    return game::CData::Deck(drawCount == 1, index);
}

} // namespace dealgen
