/*
 * Covers the text side of the rules code: parsing and writing deck and solution strings, the
 * library of deals, the built-in deals, the choice of the next deal, and number formatting. A deck
 * is 52 entries id:rank:suit:open joined by '*', a solution is steps code:from:to joined the same
 * way, and a library puts the two on alternating lines. The deck fault tests start from a built-in
 * deck that parses and change it in one place, so a failure points at that change. On a fault the
 * parsers return an error text and an empty list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "game/rules/CalendarParser.h"
#include "game/rules/SolutionAsset.h"
#include "game/rules/StringsConvert.h"

namespace game {
namespace {

using State = ContractCommand::State;

// The first built-in draw-one deck, a sound deck string.
std::string SoundDeck() {
    return std::string(CData::Deck(true, 0));
}

// Splits at '*' and also keeps what follows the last one, so n separators give n + 1 entries and
// empty entries survive.
std::vector<std::string> Entries(const std::string& deck) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t at; (at = deck.find('*', start)) != std::string::npos; start = at + 1) {
        entries.push_back(deck.substr(start, at - start));
    }
    entries.push_back(deck.substr(start));
    return entries;
}

std::string Join(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) text += (text.empty() ? "" : "*") + entry;
    return text;
}

// Swaps one entry, counted from 0, and leaves the other 51 sound, so an error must come from the
// new entry or its clash with another.
std::string WithEntry(int index, const std::string& entry) {
    std::vector<std::string> entries = Entries(SoundDeck());
    entries[index] = entry;
    return Join(entries);
}

TEST(DeckStrings, ParsesEveryCardInOrder) {
    CalendarParser parser;
    DeckParseResult result = parser.DeckParse(SoundDeck());
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(result.cards.size(), 52u);
    // Ids follow suit * 13 + rank: 19 = 1 * 13 + 6, 44 = 3 * 13 + 5 and 35 = 2 * 13 + 9.
    EXPECT_EQ(result.cards[0], Card(19, 6, 1, true));
    EXPECT_EQ(result.cards[1], Card(44, 5, 3, false));
    EXPECT_EQ(result.cards[51], Card(35, 9, 2, false));
    std::set<int> ids;
    for (const Card& card : result.cards) ids.insert(card.id);
    EXPECT_EQ(ids.size(), 52u);
}

TEST(DeckStrings, OpenFieldIsOneOrFaceDown) {
    CalendarParser parser;
    struct Case {
        std::string entry;
        bool open;
    } cases[] = {
        {"13:13:0:1", true}, {"13:13:0:true", false}, {"13:13:0:0", false}, {"13:13:0:", false}, {"13:13:0:01", false}};
    // Swap the King of Diamonds (entry 43 of the sound deck) for each form.
    std::vector<std::string> entries = Entries(SoundDeck());
    auto at = std::find(entries.begin(), entries.end(), "13:13:0:0");
    ASSERT_NE(at, entries.end());
    // The iterator stays on one slot, so each form overwrites the previous one and at -
    // entries.begin() is the card's index in the result. Of these forms just the exact text 1
    // means open; the others, even an empty field, count as face down and not as errors.
    for (const Case& c : cases) {
        *at = c.entry;
        DeckParseResult result = parser.DeckParse(Join(entries));
        ASSERT_TRUE(result) << c.entry << ": " << result.error;
        const Card& card = result.cards[at - entries.begin()];
        EXPECT_EQ(card, Card(13, 13, 0, c.open)) << c.entry;
    }
}

TEST(DeckStrings, FaultsAreErrorsNotCrashes) {
    CalendarParser parser;
    std::string sound = SoundDeck();
    // Some entries break one rule and keep the others: 14:14:0 and 58:6:4 satisfy id = suit * 13 +
    // rank (58 = 4 * 13 + 6), so a range check has to refuse them, while 20:6:1 has its fields in
    // range but would need id 19. The huge number does not fit a 32-bit int.
    struct Case {
        const char* what;
        std::string deck;
    } cases[] = {
        {"empty string", ""},
        {"51 entries", sound.substr(0, sound.rfind('*'))},
        {"53 entries", sound + "*1:1:0:0"},
        {"trailing separator", sound + "*"},
        {"too few fields", WithEntry(0, "19:6:1")},
        {"too many fields", WithEntry(0, "19:6:1:1:0")},
        {"id not a number", WithEntry(0, "x:6:1:1")},
        {"rank with a blank", WithEntry(0, "19: 6:1:1")},
        {"empty field", WithEntry(0, "19::1:1")},
        {"huge number", WithEntry(0, "99999999999:6:1:1")},
        {"rank out of range", WithEntry(0, "14:14:0:1")},
        {"suit out of range", WithEntry(0, "58:6:4:1")},
        {"id disagrees", WithEntry(0, "20:6:1:1")},
        {"duplicate card", WithEntry(1, "19:6:1:0")},
    };
    for (const Case& c : cases) {
        DeckParseResult result = parser.DeckParse(c.deck);
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        EXPECT_TRUE(result.cards.empty()) << c.what;
    }
}

TEST(DeckStrings, DamagedDecksNeverCrash) {
    CalendarParser parser;
    const std::string sound = SoundDeck();
    const std::string alphabet = "0123456789:*-+ x\r";
    Random random(21);
    int stillSound = 0;
    for (int k = 0; k < 3000; ++k) {
        std::string deck = sound;
        // Next(4) gives 0 to 3, so each deck gets one to four edits. These remove at most 20
        // characters, far fewer than 52 entries hold, so the deck cannot run empty and Next(size)
        // keeps a valid range.
        for (int edits = 1 + random.Next(4); edits > 0; --edits) {
            int at = random.Next(static_cast<int>(deck.size()));
            switch (random.Next(3)) {
            case 0:
                deck.erase(at, 1 + random.Next(5));
                break;
            case 1:
                deck[at] = alphabet[random.Next(static_cast<int>(alphabet.size()))];
                break;
            default:
                deck.insert(at, 1, alphabet[random.Next(static_cast<int>(alphabet.size()))]);
                break;
            }
        }
        DeckParseResult result = parser.DeckParse(deck);
        // An edit may be harmless, such as a character replaced by itself, so both outcomes are
        // allowed, but just with 52 cards or with none.
        if (result) {
            ++stillSound;
            ASSERT_EQ(result.cards.size(), 52u) << deck;
        } else {
            ASSERT_TRUE(result.cards.empty()) << deck;
        }
        (void)parser.SolutionCommandsParse(deck);
    }
    // Guards the test itself: if the edits changed nothing, every deck would parse and the loop
    // would prove little.
    EXPECT_LT(stillSound, 3000);
}

TEST(SolutionStrings, ParsesCodesAsWritten) {
    CalendarParser parser;
    // The parser checks form and leaves meaning to the replay: code 9 is kept here, and
    // ReplaySolution later refuses it as unknown. A leading plus is accepted, so +5 reads as 5.
    SolutionParseResult result = parser.SolutionCommandsParse("1:32:20*2:44:-1*0:-1:-1*3:-1:-1*6:-1:-1*9:1:2*+5:-1:-1");
    ASSERT_TRUE(result) << result.error;
    std::vector<ContractCommand> expected = {{State::Move, 32, 20},          {State::TurnCard, 44, -1},
                                             {State::Nothing, -1, -1},       {State::ShiftDeckOnece, -1, -1},
                                             {State::ReverseDeck, -1, -1},   {static_cast<State>(9), 1, 2},
                                             {State::ShiftDeckThird, -1, -1}};
    EXPECT_EQ(result.commands, expected);
}

TEST(SolutionStrings, MalformedStepsAreErrors) {
    CalendarParser parser;
    // Leading, trailing and doubled separators each leave an empty step, which lacks its three
    // numbers. A lone minus is no number.
    for (const char* text : {"", "1:32", "1:32:20:4", "1:a:20", "1:32:20*", "*1:32:20", "1:32:20**3:-1:-1", "1:-:2"}) {
        SolutionParseResult result = parser.SolutionCommandsParse(text);
        EXPECT_FALSE(result) << '"' << text << '"';
        EXPECT_TRUE(result.commands.empty()) << text;
    }
}

TEST(Writers, CardEntries) {
    CalendarParser parser;
    // The id is worked out from rank and suit: 3 * 13 + 1 = 40. CardStringSetOpen below replaces
    // the last field whatever it held, so even a 7 becomes 1.
    EXPECT_EQ(parser.GetCardString(1, 3, 1), "40:1:3:1");
    EXPECT_EQ(parser.GetCardString(13, 0, 0), "13:13:0:0");
    EXPECT_EQ(parser.CardStringSetOpen("40:1:3:0", true), "40:1:3:1");
    EXPECT_EQ(parser.CardStringSetOpen("40:1:3:1", true), "40:1:3:1");
    EXPECT_EQ(parser.CardStringSetOpen("40:1:3:1", false), "40:1:3:0");
    EXPECT_EQ(parser.CardStringSetOpen("40:1:3:0", false), "40:1:3:0");
    EXPECT_EQ(parser.CardStringSetOpen("40:1:3:7", true), "40:1:3:1");
}

TEST(Writers, DeckAndSolutionRoundTrip) {
    CalendarParser parser;
    for (bool oneCard : {true, false}) {
        for (int k = 0; k < CData::COUNT; ++k) {
            std::string deck(CData::Deck(oneCard, k));
            DeckParseResult parsed = parser.DeckParse(deck);
            ASSERT_TRUE(parsed) << parsed.error;
            EXPECT_EQ(parser.GetDeckString(parsed.cards), deck);
            std::vector<int> order;
            for (const Card& card : parsed.cards) order.push_back(card.id);
            // Built-in decks mark exactly the seven pile tops open, as written decks do.
            EXPECT_EQ(parser.GetDeckStringOfOrder(order), deck);
        }
    }
    std::string solution = "2:44:-1*1:40:-101*1:44:19*2:36:-1*1:17:44*3:-1:-1*0:-1:-1*6:-1:-1";
    EXPECT_EQ(parser.GetSolutionString(parser.SolutionCommandsParse(solution).commands), solution);
    EXPECT_EQ(parser.GetCommandString({State::Move, 32, 20}), "1:32:20");
    // No steps give an empty string, which the parser refuses, so the round trip holds from one
    // step upwards.
    EXPECT_EQ(parser.GetSolutionString({}), "");
}

TEST(Writers, GenerateMakesASoundDeckFromTheSeed) {
    CalendarParser parser;
    Random random(11);
    ListRandomize shuffler(12);
    std::vector<std::string> log;
    std::string deck = parser.Generate(random, shuffler, [&](const std::string& line) { log.push_back(line); });
    DeckParseResult parsed = parser.DeckParse(deck);
    ASSERT_TRUE(parsed) << parsed.error;
    // Generate has to open the seven pile tops and nothing else, as tableau and stock share one
    // list.
    for (int k = 0; k < 52; ++k) EXPECT_EQ(parsed.cards[k].isOpened, CalendarParser::IsPileTopEntry(k)) << k;
    EXPECT_EQ(log.front(), "deck0 = 1");
    EXPECT_NE(std::find(log.begin(), log.end(), "hand=24"), log.end());

    // Fresh generators with the same seeds are needed, since the first two have already been drawn
    // from. Leaving out the log must not change the deck.
    Random again(11);
    ListRandomize shufflerAgain(12);
    EXPECT_EQ(parser.Generate(again, shufflerAgain), deck);
    Random other(13);
    EXPECT_NE(parser.Generate(other, shufflerAgain), deck);
}

TEST(Library, SplitsPairsAndDropsCarriageReturns) {
    SolutionAsset library("deckA\r\nsolA\r\ndeckB\r\nsolB\r\n");
    // The text after the last line break counts as a fifth, empty line. Pairs come from the lines
    // before it: (5 - 1) / 2 = 2. An index past the end gives an empty pair.
    EXPECT_EQ(library.Lines().size(), 5u);
    EXPECT_EQ(library.Count(), 2);
    EXPECT_EQ(library.GetPair(0), (DealPair{"deckA", "solA"}));
    EXPECT_EQ(library.GetPair(1), (DealPair{"deckB", "solB"}));
    EXPECT_EQ(library.GetPair(2), (DealPair{}));
    Random random(3);
    int first = 0;
    for (int k = 0; k < 2000; ++k) {
        DealPair pair = library.Get(random);
        ASSERT_TRUE(pair[0] == "deckA" || pair[0] == "deckB");
        first += pair[0] == "deckA";
    }
    EXPECT_NEAR(first, 1000, 120);
}

TEST(Library, WriteRoundTrips) {
    // The empty solution still gets its own line break; without it the third pair would not be
    // counted when the text is read back.
    std::vector<DealPair> pairs = {{"d1", "s1"}, {"d2", "s2"}, {"d3", ""}};
    std::string text = SolutionAsset::Write(pairs);
    EXPECT_EQ(text, "d1\r\ns1\r\nd2\r\ns2\r\nd3\r\n\r\n");
    SolutionAsset library(text);
    ASSERT_EQ(library.Count(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(library.GetPair(k), pairs[k]);
    EXPECT_EQ(SolutionAsset::Write({}), "");
}

TEST(Library, LineWithoutCarriageReturnKeepsItsLastCharacter) {
    struct Case {
        const char* text;
        int count;
        DealPair first;
    } cases[] = {
        {"deckA\nsolA\n", 1, {"deckA", "solA"}},
        {"deckA\r\nsolA", 0, {}}, // no closing line break: the last pair is not counted
        {"deckA\r\nsolA\r\ndeckB", 1, {"deckA", "solA"}},
        {"", 0, {}},
        {"\r\n\r\n", 1, {"", ""}},
    };
    // The counts fit (lines - 1) / 2: deckA and solA without a final break are two lines and give
    // 0, while two bare breaks make three lines and give one empty pair. GetPair(0) on a library
    // without pairs returns an empty pair.
    for (const Case& c : cases) {
        SolutionAsset library(c.text);
        EXPECT_EQ(library.Count(), c.count) << c.text;
        EXPECT_EQ(library.GetPair(0), c.first) << c.text;
    }
    // A draw from a library without pairs must return an empty pair too, as there is no index to
    // choose from.
    Random random(1);
    EXPECT_EQ(SolutionAsset("").Get(random), (DealPair{}));
}

TEST(BuiltInDeals, EachHasAnAceOnAPileTop) {
    CalendarParser parser;
    for (bool oneCard : {true, false}) {
        for (int k = 0; k < CData::COUNT; ++k) {
            DeckParseResult parsed = parser.DeckParse(CData::Deck(oneCard, k));
            ASSERT_TRUE(parsed) << parsed.error;
            bool aceOnTop = false;
            // The first 28 entries are the tableau, pile by pile from the bottom, so the tops are
            // entries 0, 2, 5, 9, 14, 20 and 27.
            for (int e = 0; e < 28; ++e) aceOnTop |= CalendarParser::IsPileTopEntry(e) && parsed.cards[e].rank == 1;
            EXPECT_TRUE(aceOnTop) << oneCard << k;
        }
    }
    EXPECT_EQ(CData::Deck(true, 3), "");
}

TEST(BuiltInDeals, SolutionsComeFromTheLibraryText) {
    std::string text;
    for (bool oneCard : {false, true}) { // any order; pairs are matched by their deck
        for (int k = 0; k < CData::COUNT; ++k) {
            // Each solution text encodes its deal: sol12 is draw one, index 2, and sol30 is draw
            // three, index 0, so a wrong match shows up below.
            text += std::string(CData::Deck(oneCard, k)) + "\r\n" + "sol" + (oneCard ? "1" : "3") + std::to_string(k) +
                    "\r\n";
        }
    }
    CData builtIn;
    EXPECT_FALSE(builtIn.HasSolutions());
    std::string error;
    ASSERT_TRUE(builtIn.LoadSolutions(text, &error)) << error;
    EXPECT_TRUE(builtIn.HasSolutions());
    EXPECT_EQ(builtIn.Get(true, 2), (DealPair{std::string(CData::Deck(true, 2)), "sol12"}));
    EXPECT_EQ(builtIn.Get(false, 0), (DealPair{std::string(CData::Deck(false, 0)), "sol30"}));

    std::map<std::string, int> picks;
    Random random(9);
    for (int k = 0; k < 3000; ++k) ++picks[GetWithAce(builtIn, false, random)[1]];
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [solution, count] : picks) EXPECT_NEAR(count, 1000, 120) << solution;

    CData partial;
    // One deck with a solution is not enough: the load fails as a whole and leaves the object
    // without solutions.
    EXPECT_FALSE(partial.LoadSolutions(std::string(CData::Deck(true, 0)) + "\r\nsol\r\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(partial.HasSolutions());
}

TEST(DealChoice, FirstGameIsBuiltInThenStoredPairsAreDealtAgain) {
    std::string builtInText;
    for (bool oneCard : {true, false}) {
        for (int k = 0; k < CData::COUNT; ++k) builtInText += std::string(CData::Deck(oneCard, k)) + "\r\nsol\r\n";
    }
    CData builtIn;
    ASSERT_TRUE(builtIn.LoadSolutions(builtInText));
    SolutionAsset library("libDeck\r\nlibSol\r\n");
    const DealPair stored = {"storedDeck", "storedSol"};
    Random random(4);
    struct Case {
        const char* what;
        bool isFirstPlayed;
        DealPair stored;
        bool drawn, firstPlayed;
        std::string deck; // empty: one of the built-in decks
    } cases[] = {
        {"fresh install with a stored pair", false, stored, true, true, ""},
        {"fresh install without a pair", false, {}, true, true, ""},
        {"a stored pair is dealt again", true, stored, false, false, "storedDeck"},
        {"an empty pair draws from the library", true, {"", "x"}, true, false, "libDeck"},
    };
    // Before the first game a built-in deal is taken even when a pair is stored. Later the stored
    // pair is dealt again if its deck is not empty; its solution does not decide, hence the pair
    // with an empty deck and solution x goes to the library.
    for (const Case& c : cases) {
        DealChoice choice = ChooseDeal(c.isFirstPlayed, c.stored, library, builtIn, false, random);
        EXPECT_EQ(choice.drawn, c.drawn) << c.what;
        EXPECT_EQ(choice.firstPlayed, c.firstPlayed) << c.what;
        if (c.deck.empty()) {
            bool isBuiltIn = false;
            for (int k = 0; k < CData::COUNT; ++k) isBuiltIn |= choice.pair[0] == CData::Deck(false, k);
            EXPECT_TRUE(isBuiltIn) << c.what;
        } else {
            EXPECT_EQ(choice.pair[0], c.deck) << c.what;
        }
    }
}

TEST(DealChoice, ParseDealReportsEitherString) {
    std::string deck(CData::Deck(true, 0));
    ParsedDeal sound = ParseDeal({deck, "3:-1:-1*0:-1:-1"});
    ASSERT_TRUE(sound.Ok()) << sound.error;
    EXPECT_EQ(sound.deck.size(), 52u);
    EXPECT_EQ(sound.solution.size(), 2u);
    EXPECT_EQ(ParseDeal({"storedDeck", "3:-1:-1"}).error.rfind("deck: ", 0), 0u);
    EXPECT_EQ(ParseDeal({deck, ""}).error.rfind("solution: ", 0), 0u);
}

TEST(TextAssets, ReadsWholeFileOrNothing) {
    const char* dataDir = std::getenv("TX_DATA_DIR");
    const std::string path = (dataDir ? std::string(dataDir) : ::testing::TempDir()) + "/library.txt";
    {
        // Binary mode keeps the carriage returns as written on any platform, and closing the file
        // before the read flushes its buffer.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("a\r\nb\r\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(ReadTextAsset(path), std::optional<std::string>("a\r\nb\r\n"));
    EXPECT_FALSE(ReadTextAsset(path + ".missing").has_value());
}

TEST(StringsConvert, Table) {
    EXPECT_EQ(StringsConvert::DoubleDigit(7), "07");
    EXPECT_EQ(StringsConvert::DoubleDigit(42), "42");
    EXPECT_EQ(StringsConvert::DoubleDigit(123), "123");
    // Hours appear from 3600 seconds on and are not padded: 3725 = 1 * 3600 + 2 * 60 + 5 gives
    // 1h:02:05, and 36000 gives 10h:00:00.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{0, "00:00"},       {42, "00:42"},      {60, "01:00"},      {95, "01:35"},       {3599, "59:59"},
                 {3600, "1h:00:00"}, {3605, "1h:00:05"}, {3725, "1h:02:05"}, {36000, "10h:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(StringsConvert::ConvertToMinutesSeconds(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(0), "0");
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(999), "999");
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(1000), "1,000");
    EXPECT_EQ(StringsConvert::ConvertToComaFormat(1234567), "1,234,567");
    EXPECT_EQ(StringsConvert::ConcatPersent(88), "88%");
}

} // namespace
} // namespace game
