/*
 * Checks the deal library from shuffle to finished text. Deals drawn from a seed and an index are
 * written as deck strings and parsed back, step lists go through the same round trip, and pairs of
 * both become library text. The generation test joins these parts: it builds a small library,
 * reads its text back, parses each pair and replays the solution on its deck.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/dealgen/Library.h"
#include "tools/dealgen/Replay.h"

namespace dealgen {
namespace {

TEST(LibraryTest, ShuffledDealIsAPermutationWithOpenPileTops) {
    Deal deal = ShuffledDeal(42, 3);
    std::array<int, 52> sorted = deal.ids;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i + 1);
    // Piles of 1 to 7 cards are laid out one after another, so their last cards sit at the running
    // totals less one: 1 - 1 = 0, 3 - 1 = 2, up to 28 - 1 = 27.
    constexpr std::array<int, 7> kPileTops = {0, 2, 5, 9, 14, 20, 27};
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(deal.open[i], std::find(kPileTops.begin(), kPileTops.end(), i) != kPileTops.end()) << i;
    EXPECT_NE(ShuffledDeal(42, 3), ShuffledDeal(42, 4));
    EXPECT_NE(ShuffledDeal(42, 3), ShuffledDeal(43, 3));
    EXPECT_EQ(ShuffledDeal(42, 3), deal);
}

TEST(LibraryTest, ShuffleIsUniformOverPositions) {
    // Each card should land in each position about equally often.
    constexpr int kDeals = 5200;
    std::array<int, 52> countAtFront{};
    // Ids run from 1 to 52, hence the - 1 for the array index.
    for (int i = 0; i < kDeals; ++i) ++countAtFront[ShuffledDeal(9, static_cast<uint64_t>(i)).ids[0] - 1];
    for (int c = 0; c < 52; ++c) {
        // The spread of a count is about 10, so the bounds lie at least four spreads from 100; the
        // fixed seed keeps the result repeatable.
        EXPECT_GT(countAtFront[c], 60) << c; // expected 100 each
        EXPECT_LT(countAtFront[c], 145) << c;
    }
}

TEST(LibraryTest, DeckStringRoundTripsAndRefusesBadDecks) {
    Deal deal = ShuffledDeal(1, 0);
    std::string text = WriteDeckString(deal);
    EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 51);
    auto parsed = ParseDeckString(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, deal);

    std::string duplicate = text;
    duplicate.replace(0, text.find('*'), "1:1:0:1");
    // If card 1 already leads the deal, the new first entry duplicates nothing.
    if (deal.ids[0] != 1) {
        EXPECT_FALSE(ParseDeckString(duplicate));
    }
    EXPECT_FALSE(ParseDeckString(text.substr(0, text.rfind('*')))); // 51 entries
    // The count stays at 52 entries, so only the content of the first can cause the refusal.
    EXPECT_FALSE(ParseDeckString("40:2:3:1" + text.substr(text.find('*'))));
}

TEST(LibraryTest, LibraryTextHasCrLfLinesAndReadsBackLikeTheGame) {
    std::vector<DealPair> pairs{{"a", "b"}, {"c", "d"}};
    std::string text = WriteLibraryText(pairs);
    EXPECT_EQ(text, "a\r\nb\r\nc\r\nd\r\n");
    auto back = ReadLibraryText(text);
    // Cut at the line ends, the text gives five pieces, the last one empty: (5 - 1) / 2 = 2.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].deck, "c");
    EXPECT_EQ(back[1].solution, "d");
    // The game counts (pieces - 1) / 2 pairs, so an unterminated last line is no pair.
    EXPECT_EQ(ReadLibraryText("a\r\nb\r\nc\r\nd").size(), 1u);
}

TEST(LibraryTest, GenerationIsReproducibleWhateverTheThreads) {
    LibraryOptions options;
    options.drawCount = 3;
    options.pairs = 6;
    options.seed = 77;
    options.nodeLimit = 300'000;
    options.shortenNodes = 20'000;
    options.threads = 1;
    std::string one = WriteLibraryText(GenerateLibrary(options));
    options.threads = 3;
    std::string three = WriteLibraryText(GenerateLibrary(options));
    // Comparing whole texts also pins the order of the pairs, whichever thread finishes first.
    EXPECT_EQ(one, three);
    options.seed = 78;
    EXPECT_NE(WriteLibraryText(GenerateLibrary(options)), one);

    auto pairs = ReadLibraryText(one);
    ASSERT_EQ(pairs.size(), 6u);
    for (const DealPair& pair : pairs) {
        auto deal = ParseDeckString(pair.deck);
        auto steps = ParseSolutionString(pair.solution);
        ASSERT_TRUE(deal && steps);
        // The 3 must match options.drawCount above.
        ReplayReport report = ReplaySolution(*deal, *steps, 3);
        EXPECT_TRUE(report.won) << report.error;
        EXPECT_LE(report.recycles, 2);
    }
}

TEST(LibraryTest, SolutionStringRoundTrips) {
    std::vector<Step> steps{{StepCode::TurnCard, 44, -1},
                            {StepCode::Move, 40, -104},
                            {StepCode::ShiftDeckOnece, -1, -1},
                            {StepCode::ReverseDeck, -1, -1}};
    std::string text = WriteSolutionString(steps);
    // The literal pins the number written for each step code, which a round trip alone would not
    // notice changing.
    EXPECT_EQ(text, "2:44:-1*1:40:-104*3:-1:-1*6:-1:-1");
    EXPECT_EQ(ParseSolutionString(text), steps);
    EXPECT_FALSE(ParseSolutionString("1:2"));
    EXPECT_FALSE(ParseSolutionString("1:2:x"));
    EXPECT_FALSE(ParseSolutionString(""));
}

} // namespace
} // namespace dealgen
