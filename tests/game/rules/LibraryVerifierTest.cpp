/*
 * Replays the solution of every deal in the shipped asset files and checks that each one wins. The
 * two libraries must also hold at least 1000 different deals each and need no more than two
 * recycles per deal. The built-in pairs are loaded through CData and replayed for both draw modes.
 * A format check on the line ends comes before the replays.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "game/rules/SolutionAsset.h"
#include "game/rules/SolutionReplay.h"

namespace game {
namespace {

// The deal assets the game ships: the two libraries and the built-in pairs.
const std::string kDealsDir = std::string(TX_SOURCE_DIR) + "/assets/deals/";

// A missing asset is recorded as a failure and read as empty text, so the caller goes on.
std::string ReadAsset(const std::string& name) {
    std::optional<std::string> text = ReadTextAsset(kDealsDir + name);
    if (!text) ADD_FAILURE() << "missing deal asset " << kDealsDir + name;
    return text.value_or("");
}

// Every line is written with a trailing CR and the text ends with the line break of its last line.
void ExpectLibraryFormat(const SolutionAsset& library, const std::string& name) {
    const std::vector<std::string>& lines = library.Lines();
    EXPECT_TRUE(lines.back().empty()) << name << ": the text must end with CR LF";
    // A pair takes two lines, hence twice the count. The first bad line ends the check, so a
    // wrongly saved file gives one message.
    for (int k = 0; k < 2 * library.Count(); ++k) {
        if (lines[k].empty() || lines[k].back() != '\r') {
            ADD_FAILURE() << name << ": line " << k + 1 << " does not end with CR LF";
            return;
        }
    }
}

void VerifyLibrary(const std::string& name, bool isOneCard) {
    SolutionAsset library(ReadAsset(name));
    ASSERT_GE(library.Count(), 1000) << name;
    ExpectLibraryFormat(library, name);
    std::set<std::string> decks;
    int failures = 0, overTwoRecycles = 0;
    for (int k = 0; k < library.Count(); ++k) {
        DealPair pair = library.GetPair(k);
        ReplayResult result = ReplaySolution(pair, isOneCard);
        // A replay awards no points, so any score other than 0 counts as a failure too.
        if (!result.won || result.score != 0) {
            // Every failure is counted, but only the first ten are reported one by one.
            if (++failures <= 10) ADD_FAILURE() << name << " pair " << k << ": " << result.error;
        }
        overTwoRecycles += result.recycles > 2;
        // pair[0] is the deal; a repeated one adds nothing to the set, which then ends up smaller
        // than the library.
        decks.insert(pair[0]);
    }
    EXPECT_EQ(failures, 0) << name;
    EXPECT_EQ(decks.size(), static_cast<size_t>(library.Count())) << name << ": repeated deals";
    // Library deals should also win under Vegas scoring (two recycles).
    EXPECT_EQ(overTwoRecycles, 0) << name;
}

TEST(LibraryVerifier, DrawOneLibraryWins) {
    VerifyLibrary("textAssetOneCard.txt", true);
}

TEST(LibraryVerifier, DrawThreeLibraryWins) {
    VerifyLibrary("textAssetThreeCards.txt", false);
}

TEST(LibraryVerifier, BuiltInPairsWin) {
    std::string text = ReadAsset("CData.txt");
    SolutionAsset asset(text);
    ExpectLibraryFormat(asset, "CData.txt");
    CData builtIn;
    std::string error;
    // Stops the test on failure, since the loops below read the pairs this call loads.
    ASSERT_TRUE(builtIn.LoadSolutions(text, &error)) << error;
    for (bool isOneCard : {true, false}) {
        for (int k = 0; k < CData::COUNT; ++k) {
            DealPair pair = builtIn.Get(isOneCard, k);
            ReplayResult result = ReplaySolution(pair, isOneCard);
            EXPECT_TRUE(result.won) << (isOneCard ? "draw one " : "draw three ") << k << ": " << result.error;
            EXPECT_EQ(result.score, 0);
        }
    }
}

} // namespace
} // namespace game
