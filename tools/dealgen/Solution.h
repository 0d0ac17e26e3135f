#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dealgen {

// Step codes of a solution string (the game's ContractCommand.State codes).
enum class StepCode : int {
    Nothing = 0,
    Move = 1,
    TurnCard = 2,
    ShiftDeckOnece = 3,
    ShiftDeckTwice = 4,
    ShiftDeckThird = 5,
    ReverseDeck = 6,
};

struct Step {
    StepCode action = StepCode::Nothing;
    int idFrom = -1;
    int idTo = -1;

    bool operator==(const Step&) const = default;
};

// "action:idFrom:idTo" entries joined by '*'.
std::string WriteSolutionString(const std::vector<Step>& steps);

// nullopt when an entry does not have three decimal fields.
std::optional<std::vector<Step>> ParseSolutionString(std::string_view text);

struct StepCounts {
    int moves = 0;
    int turns = 0;
    int draws = 0;  // steps with code 3, 4 or 5
    int recycles = 0;
};
StepCounts CountSteps(const std::vector<Step>& steps);

}  // namespace dealgen
