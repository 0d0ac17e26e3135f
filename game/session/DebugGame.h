#pragma once

// The consistency harness of the board: once a second it compares the card records of the board
// with those of the rules model and logs every difference.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/rules/Solitaire.h"

namespace session {

class BoardView;

// Text form of a card record: "Card Id: 14 Open: True Rank: Ace Suit: Heart Zone: Foundation
// ZoneIndex: 0 InStackIndex: 0".
std::string DebugCardText(const game::DebugCardInfo& card);
// The board's card records: stock (counted from its top card) and waste in zone 0 (zone index 0 and
// 1), foundations in zone 1, tableau in zone 2, counted from the bottom card.
std::vector<game::DebugCardInfo> BoardCards(const BoardView& board);

class DebugGame : public engine::Component {
public:
    using Source = std::function<std::vector<game::DebugCardInfo>()>;
    static constexpr double kStartDelay = 2.0;
    static constexpr double kInterval = 1.0;

    // Checking starts 2 s (game time) later.
    void StartTesting(Source view, Source logic);
    void StopTesting();
    bool IsChecking() const { return _init; }

protected:
    void Update() override;

private:
    engine::Routine StartLater();
    void Check();

    Source _game1, _game2;
    double _t = 0;
    bool _init = false;
    engine::RoutineHandle _starting;
};

} // namespace session
