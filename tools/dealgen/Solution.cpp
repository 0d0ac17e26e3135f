#include "tools/dealgen/Solution.h"

#include <charconv>

namespace dealgen {

std::string WriteSolutionString(const std::vector<Step>& steps) {
    std::string out;
    out.reserve(steps.size() * 8);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) out += '*';
        out += std::to_string(static_cast<int>(steps[i].action));
        out += ':';
        out += std::to_string(steps[i].idFrom);
        out += ':';
        out += std::to_string(steps[i].idTo);
    }
    return out;
}

std::optional<std::vector<Step>> ParseSolutionString(std::string_view text) {
    std::vector<Step> steps;
    size_t start = 0;
    while (true) {
        size_t end = text.find('*', start);
        std::string_view entry = text.substr(start, end == std::string_view::npos ? end : end - start);
        int fields[3];
        const char* p = entry.data();
        const char* last = entry.data() + entry.size();
        for (int f = 0; f < 3; ++f) {
            auto [next, ec] = std::from_chars(p, last, fields[f]);
            if (ec != std::errc() || next == p) return std::nullopt;
            p = next;
            if (f < 2) {
                if (p == last || *p != ':') return std::nullopt;
                ++p;
            }
        }
        if (p != last) return std::nullopt;
        steps.push_back(Step{static_cast<StepCode>(fields[0]), fields[1], fields[2]});
        if (end == std::string_view::npos) return steps;
        start = end + 1;
    }
}

StepCounts CountSteps(const std::vector<Step>& steps) {
    StepCounts counts;
    for (const Step& step : steps) {
        switch (step.action) {
            case StepCode::Move: ++counts.moves; break;
            case StepCode::TurnCard: ++counts.turns; break;
            case StepCode::ShiftDeckOnece:
            case StepCode::ShiftDeckTwice:
            case StepCode::ShiftDeckThird: ++counts.draws; break;
            case StepCode::ReverseDeck: ++counts.recycles; break;
            default: break;
        }
    }
    return counts;
}

}  // namespace dealgen
