// dealgen: solves Klondike deals and writes the game's deal libraries.
//
//   dealgen library --draw 1 --pairs 1000 --seed 1 --out assets/deals/textAssetOneCard.txt
//   dealgen builtin --out assets/deals/CData.txt
//   dealgen solve --draw 3 --deck "<deck string>"
//   dealgen check --draw 1 --in assets/deals/textAssetOneCard.txt
//   dealgen check --builtin --in assets/deals/CData.txt
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dealgen/Library.h"
#include "tools/dealgen/Replay.h"
#include "tools/dealgen/Solver.h"

namespace {

// Replaces the whole file at the path. A file that cannot be opened leaves the stream in a failed
// state, where the insertion does nothing and the result is false. Binary mode keeps each "\n" as
// one byte on every platform.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Leaves `text` as it was when the file cannot be opened. An empty file counts as read and gives
// an empty text, because the result does not depend on the state of `buffer`.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Returns how many pairs are bad and names each on stderr with its first problem. The index counts
// from 0 within the vector given, so in the second half of a built-in text "pair 0" is the fourth
// pair of the file.
int CheckPairs(const std::vector<dealgen::DealPair>& pairs, int drawCount) {
    int bad = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        auto deal = dealgen::ParseDeckString(pairs[k].deck);
        auto steps = dealgen::ParseSolutionString(pairs[k].solution);
        std::string error;
        // Both parses have to succeed before the replay below dereferences them.
        if (!deal || !steps) {
            error = "does not parse";
        } else {
            // The seven piles start with 0+1+2+3+4+5+6 = 21 cards face down, which is where the
            // count of turn steps comes from. It is compared only for a replay that wins, so a
            // losing one reports the replay's own error.
            auto report = dealgen::ReplaySolution(*deal, *steps, drawCount);
            if (!report.won)
                error = report.error.empty() ? "does not win" : report.error;
            else if (report.turns != 21)
                error = "does not hold 21 turn steps";
        }
        if (!error.empty()) {
            ++bad;
            std::cerr << "pair " << k << ": " << error << "\n";
        }
    }
    return bad;
}

} // namespace

// Exit codes: 0 for success, 1 for input or files that cannot be used, an unsolved built-in deal
// or a failed check, 2 when `solve` ends without a win. Exactly one subcommand has to be given.
int main(int argc, char** argv) {
    CLI::App app{"Klondike solver and deal-library generator"};
    app.require_subcommand(1);

    // The subcommands share these variables, so a default changed here changes for each subcommand
    // that reads it. The options hold references to them, and one left out on the command line
    // keeps the value set here.
    int drawCount = 1;
    int pairs = 1000;
    uint64_t seed = 1;
    uint64_t nodes = 2'000'000;
    uint64_t shortenNodes = dealgen::kShortenNodes;
    int maxRecycles = 2;
    int threads = 4;
    std::string outPath;
    std::string inPath;
    std::string deck;

    auto* library = app.add_subcommand("library", "solve seeded random deals and write a library text");
    library->add_option("--draw", drawCount, "cards per draw (1 or 3)")->check(CLI::IsMember({1, 3}));
    library->add_option("--pairs", pairs, "pairs to write")->check(CLI::PositiveNumber);
    library->add_option("--seed", seed, "seed of the deal series");
    library->add_option("--nodes", nodes, "search nodes per deal");
    library->add_option("--max-recycles", maxRecycles, "recycles of the stock allowed");
    library->add_option("--shorten-nodes", shortenNodes, "search nodes per won deal spent on a shorter win");
    library->add_option("--threads", threads, "worker threads (the output does not depend on it)");
    library->add_option("--out", outPath, "library text to write")->required();

    auto* builtin = app.add_subcommand("builtin", "solve the six built-in first-game deals");
    builtin->add_option("--nodes", nodes, "search nodes per deal and attempt");
    builtin->add_option("--shorten-nodes", shortenNodes, "search nodes per deal spent on a shorter win");
    builtin->add_option("--out", outPath, "text to write (library format, draw one 0..2 then draw three 0..2)")
        ->required();

    auto* solve = app.add_subcommand("solve", "solve one deck string and print the solution string");
    solve->add_option("--draw", drawCount, "cards per draw (1 or 3)")->check(CLI::IsMember({1, 3}));
    solve->add_option("--deck", deck, "deck string")->required();
    solve->add_option("--nodes", nodes, "search nodes");

    auto* check = app.add_subcommand("check", "replay every pair of a library text");
    check->add_option("--draw", drawCount, "cards per draw (1 or 3)")->check(CLI::IsMember({1, 3}));
    check->add_option("--in", inPath, "library text")->required();
    // With this flag --draw is not used: the position of a pair in the text decides how many cards
    // it draws.
    bool builtinFile = false;
    check->add_flag("--builtin", builtinFile,
                    "the text holds the six built-in pairs (three draw one, then three draw three)");

    // The macro returns from main on a parse error or a help request, so the code below sees only
    // options that passed their checks.
    CLI11_PARSE(app, argc, argv);

    if (library->parsed()) {
        dealgen::LibraryOptions options;
        options.drawCount = drawCount;
        options.pairs = pairs;
        options.seed = seed;
        options.nodeLimit = nodes;
        options.maxRecycles = maxRecycles;
        options.shortenNodes = shortenNodes;
        options.threads = threads;
        dealgen::LibraryStats stats;
        // The carriage return rewrites one progress line in place, and stderr keeps it apart from
        // regular output.
        auto result = dealgen::GenerateLibrary(options, &stats,
                                               [&](int done) { std::fprintf(stderr, "\r%d / %d", done, pairs); });
        std::fprintf(stderr, "\n%d pairs from %llu deals, %llu nodes\n", pairs,
                     static_cast<unsigned long long>(stats.dealsTried), static_cast<unsigned long long>(stats.nodes));
        if (!WriteFile(outPath, dealgen::WriteLibraryText(result))) {
            std::cerr << "cannot write " << outPath << "\n";
            return 1;
        }
        return 0;
    }
    if (builtin->parsed()) {
        // An empty result means the set is incomplete. It returns before writing, so an existing
        // output file stays as it was.
        auto result = dealgen::SolveBuiltinDeals(nodes, shortenNodes);
        if (result.empty()) {
            std::cerr << "a built-in deal was not solved within the budget\n";
            return 1;
        }
        if (!WriteFile(outPath, dealgen::WriteLibraryText(result))) {
            std::cerr << "cannot write " << outPath << "\n";
            return 1;
        }
        return 0;
    }
    if (solve->parsed()) {
        auto parsed = dealgen::ParseDeckString(deck);
        if (!parsed) {
            std::cerr << "not a deck string of the 52 cards\n";
            return 1;
        }
        // The 2 is a preference and not a limit: when no win with up to two recycles is found, any
        // number is tried, so the printed solution may hold more. --max-recycles belongs to
        // `library` and has no effect here.
        auto result = dealgen::SolvePreferFewRecycles(*parsed, drawCount, nodes, 2, shortenNodes);
        if (result.status != dealgen::SolveStatus::Solved) {
            std::cerr << (result.status == dealgen::SolveStatus::Unsolvable ? "no solution\n" : "out of budget\n");
            return 2;
        }
        // Only the solution string goes to stdout, so it can be piped; messages go to stderr.
        std::cout << dealgen::WriteSolutionString(result.steps) << "\n";
        return 0;
    }
    if (check->parsed()) {
        std::string text;
        if (!ReadFile(inPath, text)) {
            std::cerr << "cannot read " << inPath << "\n";
            return 1;
        }
        auto all = dealgen::ReadLibraryText(text);
        int bad = 0;
        if (builtinFile) {
            // Has to come before the split below, whose `begin() + 3` needs at least three pairs.
            if (all.size() != 6) {
                std::cerr << "expected 6 pairs\n";
                return 1;
            }
            bad = CheckPairs({all.begin(), all.begin() + 3}, 1) + CheckPairs({all.begin() + 3, all.end()}, 3);
        } else {
            bad = CheckPairs(all, drawCount);
        }
        std::cout << all.size() << " pairs, " << bad << " bad\n";
        // A text that yields no pairs fails too: "0 pairs, 0 bad" exits with 1.
        return bad == 0 && !all.empty() ? 0 : 1;
    }
    return 0;
}
