#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/Card.h"

namespace dealgen {

// A solution step is the game's own command, so the codes cannot drift apart.
using StepCode = game::ContractCommand::State;
using Step = game::ContractCommand;

// "action:idFrom:idTo" entries joined by '*', written and read by the game's parser.
std::string WriteSolutionString(const std::vector<Step>& steps);

// nullopt when an entry does not have three decimal fields.
std::optional<std::vector<Step>> ParseSolutionString(std::string_view text);

struct StepCounts {
    int moves = 0;
    int turns = 0;
    int draws = 0; // steps with code 3, 4 or 5
    int recycles = 0;
};
StepCounts CountSteps(const std::vector<Step>& steps);

} // namespace dealgen
