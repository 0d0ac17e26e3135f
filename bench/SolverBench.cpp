// Solver benchmark over a fixed series of seeded random deals per draw mode.
//
// Each deal gets a budget of one second (DEALGEN_BENCH_BUDGET seconds); the counters report the
// solve rate within that budget, the median and 90th-percentile time per solved deal and the
// nodes searched per second over all deals. DEALGEN_BENCH_DEALS sets the number of deals
// (default 500), DEALGEN_BENCH_RECYCLES the recycle limit (default: any number, the game's
// Standard rules; 2 is the limit under Vegas scoring).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/dealgen/Library.h"
#include "tools/dealgen/Solver.h"

namespace {

constexpr uint64_t kSeed = 20261227;

double EnvNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return std::atof(value);
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void SolveSeries(benchmark::State& state, int drawCount) {
    const int deals = static_cast<int>(EnvNumber("DEALGEN_BENCH_DEALS", 500));
    const double budget = EnvNumber("DEALGEN_BENCH_BUDGET", 1.0);
    const int recycles = static_cast<int>(EnvNumber("DEALGEN_BENCH_RECYCLES", -1));
    dealgen::Solver solver(dealgen::SolverOptions{drawCount, recycles, 0, budget});
    std::vector<double> solvedMs;
    uint64_t nodes = 0;
    double seconds = 0;
    int unsolvable = 0;
    for (auto _ : state) {
        solvedMs.clear();
        nodes = 0;
        seconds = 0;
        unsolvable = 0;
        for (int i = 0; i < deals; ++i) {
            dealgen::SolveResult result = solver.Solve(dealgen::ShuffledDeal(kSeed, static_cast<uint64_t>(i)));
            nodes += result.nodes;
            seconds += result.seconds;
            if (result.status == dealgen::SolveStatus::Solved) solvedMs.push_back(result.seconds * 1000.0);
            if (result.status == dealgen::SolveStatus::Unsolvable) ++unsolvable;
        }
    }
    state.counters["deals"] = deals;
    state.counters["solve_rate_%"] = 100.0 * static_cast<double>(solvedMs.size()) / deals;
    state.counters["proven_unsolvable_%"] = 100.0 * unsolvable / deals;
    state.counters["median_ms"] = Percentile(solvedMs, 0.5);
    state.counters["p90_ms"] = Percentile(solvedMs, 0.9);
    state.counters["nodes_per_s"] = seconds > 0 ? static_cast<double>(nodes) / seconds : 0;
}

void BM_SolveDrawOne(benchmark::State& state) {
    SolveSeries(state, 1);
}
void BM_SolveDrawThree(benchmark::State& state) {
    SolveSeries(state, 3);
}

BENCHMARK(BM_SolveDrawOne)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SolveDrawThree)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
