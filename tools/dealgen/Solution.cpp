/*
 * Passes solution text both ways through the game's calendar parser and tallies a step list by
 * kind, keeping no state between calls.
 */
#include "tools/dealgen/Solution.h"

#include "game/rules/CalendarParser.h"

namespace dealgen {

std::string WriteSolutionString(const std::vector<Step>& steps) {
    return game::CalendarParser().GetSolutionString(steps);
}

std::optional<std::vector<Step>> ParseSolutionString(std::string_view text) {
    game::SolutionParseResult parsed = game::CalendarParser().SolutionCommandsParse(text);
    if (!parsed) return std::nullopt;
    // A member is not moved implicitly on return, so without the move the list would be copied.
    return std::move(parsed.commands);
}

StepCounts CountSteps(const std::vector<Step>& steps) {
    StepCounts counts;
    for (const Step& step : steps) {
        switch (step.action) {
        case StepCode::Move:
            ++counts.moves;
            break;
        case StepCode::TurnCard:
            ++counts.turns;
            break;
        case StepCode::ShiftDeckOnece:
        case StepCode::ShiftDeckTwice:
        case StepCode::ShiftDeckThird:
            // Counts steps, not cards: a three-card draw followed by a two-card draw adds 2, not
            // 5.
            ++counts.draws;
            break;
        case StepCode::ReverseDeck:
            ++counts.recycles;
            break;
        // Other codes are skipped, so the four counts can sum to less than the list's length.
        default:
            break;
        }
    }
    return counts;
}

} // namespace dealgen
