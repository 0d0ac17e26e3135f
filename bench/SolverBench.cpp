// Solver benchmark over a fixed series of seeded random deals per draw mode.
//
// Each deal gets a budget of ten seconds (DEALGEN_BENCH_BUDGET seconds) and the shortening budget
// of the library tool (DEALGEN_BENCH_SHORTEN nodes). Per mode the counters report the deals
// solved, proven lost and left undecided; the median and 90th percentile of the time per deal
// (all deals), of the time to the first win and of the solution length (solved deals, after and
// before shortening); the share of deals won with its 95% confidence interval (undecided deals
// widen it: they count as lost at the low end and as won at the high end); and the nodes searched
// per second. DEALGEN_BENCH_DEALS sets the number of deals (default 500), DEALGEN_BENCH_RECYCLES
// the recycle limit (default: any number, the game's Standard rules; 2 is the limit under Vegas
// scoring), DEALGEN_BENCH_THREADS the deals solved at once (default 1; times per deal are then
// measured under that load). DEALGEN_BENCH_INDICES (a comma-separated list of deal indices of the
// series) solves only those deals; DEALGEN_BENCH_LIST_UNDECIDED=1 prints the undecided ones' indices,
// DEALGEN_BENCH_LIST_UNDECIDED=2 every deal's verdict, nodes, time and steps.
// The counters `lost_at_start` (deals the dead-end check proves lost before any search) and
// `dead_ends` (positions it proves lost during the searches) show that check's share, and
// `lost_drawing_one` the draw-three deals proven lost by a search drawing one, `won_drawing_three`
// the draw-one deals won by a search drawing three, and
// `positions_lost_drawing_one` the positions of the draw-three proof a search drawing one proved lost;
// DEALGEN_BENCH_DEADENDS=0 turns it off. `steps_mean`, the solutions' mean length, shows changes
// the median hides; DEALGEN_BENCH_WINDOWS sets the nodes that re-solve stretches of the shortened
// win (default: the tool's, a quarter of the shortening budget; 0 turns that pass off), and
// DEALGEN_BENCH_ROLLOUT the nodes of the rollout along the best win (default: the tool's; 0 off).
// DEALGEN_BENCH_EXACT gives the shortening's A* search that many nodes (default: the tool's, none);
// `shortest` counts the wins it proves the shortest within the shortening's moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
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

// Wilson score interval of a share at 95%.
std::pair<double, double> Wilson(double successes, double n) {
    if (n <= 0) return {0, 0};
    constexpr double z = 1.959964;
    double p = successes / n;
    double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)}; // rounding can leave 0 and 1 by a hair
}

// The deal indices of the series to solve: DEALGEN_BENCH_INDICES, or 0 .. count - 1.
std::vector<uint64_t> DealIndices(int count) {
    std::vector<uint64_t> indices;
    const char* list = std::getenv("DEALGEN_BENCH_INDICES");
    if (list != nullptr && *list != '\0') {
        for (const char* at = list; *at != '\0';) {
            char* end = nullptr;
            const unsigned long long index = std::strtoull(at, &end, 10);
            if (end == at) {
                ++at;
                continue;
            }
            indices.push_back(index);
            at = end;
        }
        return indices;
    }
    for (int i = 0; i < count; ++i) indices.push_back(static_cast<uint64_t>(i));
    return indices;
}

void SolveSeries(benchmark::State& state, int drawCount) {
    const std::vector<uint64_t> indices = DealIndices(static_cast<int>(EnvNumber("DEALGEN_BENCH_DEALS", 500)));
    const int deals = static_cast<int>(indices.size());
    const double budget = EnvNumber("DEALGEN_BENCH_BUDGET", 10.0);
    const int recycles = static_cast<int>(EnvNumber("DEALGEN_BENCH_RECYCLES", -1));
    const auto shorten =
        static_cast<uint64_t>(EnvNumber("DEALGEN_BENCH_SHORTEN", static_cast<double>(dealgen::kShortenNodes)));
    const int threads = std::max(1, static_cast<int>(EnvNumber("DEALGEN_BENCH_THREADS", 1)));
    const bool deadEnds = EnvNumber("DEALGEN_BENCH_DEADENDS", 1) != 0;
    const auto windows = static_cast<int64_t>(EnvNumber("DEALGEN_BENCH_WINDOWS", -1));
    const auto rollout = static_cast<int64_t>(EnvNumber("DEALGEN_BENCH_ROLLOUT", -1));
    const auto exact = static_cast<uint64_t>(EnvNumber("DEALGEN_BENCH_EXACT", 0));
    std::vector<dealgen::SolveResult> results(static_cast<size_t>(deals));
    for (auto _ : state) {
        std::atomic<int> cursor{0};
        auto work = [&] {
            dealgen::SolverOptions options{drawCount, recycles, 0, budget, shorten};
            options.deadEnds = deadEnds;
            options.windowNodes = windows;
            options.rolloutNodes = rollout;
            options.exactNodes = exact;
            dealgen::Solver solver(options);
            for (int i; (i = cursor.fetch_add(1)) < deals;) {
                results[static_cast<size_t>(i)] =
                    solver.Solve(dealgen::ShuffledDeal(kSeed, indices[static_cast<size_t>(i)]));
                results[static_cast<size_t>(i)].steps.shrink_to_fit();
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }
    std::vector<double> ms, firstMs, steps, firstSteps;
    uint64_t nodes = 0;
    double seconds = 0;
    int solved = 0, lost = 0, lostAtStart = 0, lostDrawingOne = 0, wonDrawingThree = 0, shortest = 0;
    uint64_t deadEndNodes = 0, positionsLostDrawingOne = 0;
    for (const dealgen::SolveResult& result : results) {
        positionsLostDrawingOne += result.lostDrawingOnePositions;
        nodes += result.nodes;
        seconds += result.seconds;
        ms.push_back(result.seconds * 1000.0);
        if (result.status == dealgen::SolveStatus::Solved) {
            ++solved;
            firstMs.push_back(result.firstSeconds * 1000.0);
            steps.push_back(static_cast<double>(result.steps.size()));
            firstSteps.push_back(result.firstSteps);
        }
        if (result.status == dealgen::SolveStatus::Unsolvable) ++lost;
        lostAtStart += result.deadAtStart ? 1 : 0;
        lostDrawingOne += result.lostDrawingOne ? 1 : 0;
        wonDrawingThree += result.wonDrawingThree ? 1 : 0;
        shortest += result.shortest ? 1 : 0;
        deadEndNodes += result.deadEnds;
    }
    const int undecided = deals - solved - lost;
    const int listing = static_cast<int>(EnvNumber("DEALGEN_BENCH_LIST_UNDECIDED", 0));
    if (listing >= 2) {
        static const char* verdicts[] = {"solved", "lost", "undecided", "invalid"};
        for (size_t k = 0; k < results.size(); ++k)
            std::fprintf(stderr, "draw %d deal %llu: %s, %llu nodes, %.3f s, %zu steps\n", drawCount,
                         static_cast<unsigned long long>(indices[k]), verdicts[static_cast<int>(results[k].status)],
                         static_cast<unsigned long long>(results[k].nodes), results[k].seconds,
                         results[k].steps.size());
    }
    if (listing >= 1) {
        std::string list;
        for (size_t k = 0; k < results.size(); ++k)
            if (results[k].status == dealgen::SolveStatus::OutOfBudget)
                list += (list.empty() ? "" : ",") + std::to_string(indices[k]);
        std::fprintf(stderr, "undecided (draw %d): %s\n", drawCount, list.c_str());
    }
    state.counters["deals"] = deals;
    state.counters["solved_%"] = 100.0 * solved / deals;
    state.counters["lost_%"] = 100.0 * lost / deals;
    state.counters["undecided"] = undecided;
    auto [low, ignored] = Wilson(solved, deals);
    auto [ignoredToo, high] = Wilson(solved + undecided, deals);
    state.counters["win_lo_%"] = 100.0 * low;
    state.counters["win_hi_%"] = 100.0 * high;
    state.counters["ms_med"] = Percentile(ms, 0.5);
    state.counters["ms_p90"] = Percentile(ms, 0.9);
    state.counters["first_ms_med"] = Percentile(firstMs, 0.5);
    state.counters["first_ms_p90"] = Percentile(firstMs, 0.9);
    state.counters["steps_med"] = Percentile(steps, 0.5);
    state.counters["steps_p90"] = Percentile(steps, 0.9);
    double stepsSum = 0;
    for (double value : steps) stepsSum += value;
    state.counters["steps_mean"] = steps.empty() ? 0 : stepsSum / static_cast<double>(steps.size());
    state.counters["first_steps_med"] = Percentile(firstSteps, 0.5);
    state.counters["lost_at_start"] = lostAtStart;
    state.counters["lost_drawing_one"] = lostDrawingOne;
    state.counters["won_drawing_three"] = wonDrawingThree;
    state.counters["shortest"] = shortest;
    state.counters["positions_lost_drawing_one"] = static_cast<double>(positionsLostDrawingOne);
    state.counters["dead_ends"] = static_cast<double>(deadEndNodes);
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
