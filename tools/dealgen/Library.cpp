/*
 * Produces solved deals and turns them to and from library text. A generated deal is derived from
 * a seed and an index alone, solved, replayed by a separate check and kept only if both succeed;
 * generation spreads this over threads in batches and then collects the results in index order.
 * The built-in decks take the same solve and replay steps, but one failure there makes the whole
 * result empty.
 */
#include "tools/dealgen/Library.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "game/rules/SolutionAsset.h"
#include "tools/dealgen/BuiltinDecks.h"
#include "tools/dealgen/Replay.h"
#include "tools/dealgen/Solver.h"

namespace dealgen {

DealRandom::DealRandom(uint64_t seed) {
    // MT19937-64 initialisation.
    _state[0] = seed;
    for (int i = 1; i < 312; ++i)
        _state[i] = 6364136223846793005ull * (_state[i - 1] ^ (_state[i - 1] >> 62)) + static_cast<uint64_t>(i);
    // Marks the state as used up, so the first call of Next generates a full block before it reads
    // a word.
    _index = 312;
}

uint64_t DealRandom::Next() {
    constexpr uint64_t upper = 0xFFFFFFFF80000000ull;
    constexpr uint64_t lower = 0x7FFFFFFFull;
    if (_index >= 312) {
        // Renews the words in place. From i = 156 on, the word 156 places ahead wraps round to one
        // already renewed in this pass, which the recurrence relies on, so the loop must run
        // upwards.
        for (int i = 0; i < 312; ++i) {
            uint64_t x = (_state[i] & upper) | (_state[(i + 1) % 312] & lower);
            uint64_t xa = x >> 1;
            if (x & 1) xa ^= 0xB5026F5AA96619E9ull;
            _state[i] = _state[(i + 156) % 312] ^ xa;
        }
        _index = 0;
    }
    uint64_t x = _state[_index++];
    x ^= (x >> 29) & 0x5555555555555555ull;
    x ^= (x << 17) & 0x71D67FFFEDA60000ull;
    x ^= (x << 37) & 0xFFF7EEE000000000ull;
    x ^= x >> 43;
    return x;
}

// The bound must not be 0. For 52, UINT64_MAX % 52 is 15, so the limit is 2^64 - 16, a multiple of
// 52, and the 16 values from there up are drawn again.
uint64_t DealRandom::Below(uint64_t bound) {
    // Reject the top partial block so every value is equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t x;
    do {
        x = Next();
    } while (x >= limit);
    return x % bound;
}

Deal ShuffledDeal(uint64_t seed, uint64_t index) {
    // The unsigned arithmetic may wrap. Changing a constant here, or the order of the draws below,
    // gives different deals for the same seed and index.
    DealRandom random(seed * 0x9E3779B97F4A7C15ull + index * 0xD1B54A32D192ED03ull + 1);
    Deal deal;
    for (int i = 0; i < 52; ++i) deal.ids[i] = i + 1;
    for (int n = 52; n >= 2; --n) std::swap(deal.ids[random.Below(static_cast<uint64_t>(n))], deal.ids[n - 1]);
    return WithStandardFaces(deal);
}

namespace {

struct Outcome {
    bool ok = false;
    DealPair pair;
    uint64_t nodes = 0;
};

Outcome SolveOne(Solver& solver, const Deal& deal, int drawCount, int maxRecycles) {
    Outcome outcome;
    SolveResult result = SolveFewestRecycles(solver, deal, maxRecycles);
    // Recorded before the early returns so that deals which are not kept still count in the
    // statistics.
    outcome.nodes = result.nodes;
    if (result.status != SolveStatus::Solved) return outcome;
    // Never keep a pair the independent check does not accept.
    ReplayReport report = ReplaySolution(deal, result.steps, drawCount);
    // A deal has 28 tableau cards with 7 of them face up, so a full win turns the other 21, each
    // once.
    if (!report.won || report.turns != 21) return outcome;
    outcome.ok = true;
    outcome.pair = DealPair{WriteDeckString(deal), WriteSolutionString(result.steps)};
    return outcome;
}

} // namespace

std::vector<DealPair> GenerateLibrary(const LibraryOptions& options, LibraryStats* stats,
                                      const std::function<void(int)>& progress) {
    std::vector<DealPair> pairs;
    const int threads = std::max(1, options.threads);
    const uint64_t batch = static_cast<uint64_t>(threads) * 16;
    uint64_t nextIndex = 0;
    LibraryStats local;
    while (static_cast<int>(pairs.size()) < options.pairs) {
        std::vector<Outcome> outcomes(batch);
        std::atomic<uint64_t> cursor{0};
        auto work = [&] {
            Solver solver(
                SolverOptions{options.drawCount, options.maxRecycles, options.nodeLimit, 0, options.shortenNodes});
            // fetch_add hands each k to one thread, so no two threads write the same outcome and
            // the vector needs no lock.
            for (uint64_t k; (k = cursor.fetch_add(1)) < batch;)
                outcomes[k] =
                    SolveOne(solver, ShuffledDeal(options.seed, nextIndex + k), options.drawCount, options.maxRecycles);
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
        // Runs after the joins, in index order whichever thread finished first. It stops at the
        // wanted number and leaves the rest of the batch out of the pairs and the statistics,
        // since the batch size, and with it that surplus, varies with the thread count.
        for (uint64_t k = 0; k < batch && static_cast<int>(pairs.size()) < options.pairs; ++k) {
            ++local.dealsTried;
            local.nodes += outcomes[k].nodes;
            if (outcomes[k].ok) pairs.push_back(std::move(outcomes[k].pair));
        }
        nextIndex += batch;
        if (progress) progress(static_cast<int>(pairs.size()));
    }
    if (stats) *stats = local;
    return pairs;
}

std::vector<DealPair> SolveBuiltinDeals(uint64_t nodeLimit, uint64_t shortenNodes) {
    std::vector<DealPair> pairs;
    for (int drawCount : {1, 3}) {
        for (int index = 0; index < kBuiltinDealsPerMode; ++index) {
            std::string_view text = BuiltinDeckString(drawCount, index);
            auto deal = ParseDeckString(text);
            if (!deal) return {};
            SolveResult result = SolvePreferFewRecycles(*deal, drawCount, nodeLimit, 2, shortenNodes);
            if (result.status != SolveStatus::Solved) return {};
            ReplayReport report = ReplaySolution(*deal, result.steps, drawCount);
            if (!report.won || report.turns != 21) return {};
            pairs.push_back(DealPair{std::string(text), WriteSolutionString(result.steps)});
        }
    }
    return pairs;
}

// The library text is the game's own format: written and read by the game's asset class.
std::string WriteLibraryText(const std::vector<DealPair>& pairs) {
    std::vector<game::DealPair> texts;
    texts.reserve(pairs.size());
    for (const DealPair& pair : pairs) texts.push_back({pair.deck, pair.solution});
    return game::SolutionAsset::Write(texts);
}

std::vector<DealPair> ReadLibraryText(const std::string& text) {
    game::SolutionAsset library(text);
    std::vector<DealPair> pairs;
    pairs.reserve(static_cast<size_t>(library.Count()));
    for (int k = 0; k < library.Count(); ++k) {
        // Element 0 is the deck and element 1 the solution, the order in which WriteLibraryText
        // stores them.
        game::DealPair pair = library.GetPair(k);
        pairs.push_back(DealPair{std::move(pair[0]), std::move(pair[1])});
    }
    return pairs;
}

} // namespace dealgen
