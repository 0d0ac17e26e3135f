#include "tools/dealgen/Solver.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace dealgen {

namespace {

// Cards inside the solver are 0..51: id - 1, so suit = c / 13 and rank = c % 13 (0 is the Ace),
// looked up (the search asks for them at nearly every step).
constexpr std::array<uint8_t, 52> kSuitOf = [] {
    std::array<uint8_t, 52> suits{};
    for (int c = 0; c < 52; ++c) suits[static_cast<size_t>(c)] = static_cast<uint8_t>(c / 13);
    return suits;
}();
constexpr std::array<uint8_t, 52> kRankOf = [] {
    std::array<uint8_t, 52> ranks{};
    for (int c = 0; c < 52; ++c) ranks[static_cast<size_t>(c)] = static_cast<uint8_t>(c % 13);
    return ranks;
}();
inline int SuitOf(int c) {
    return kSuitOf[static_cast<size_t>(c)];
}
inline int RankOf(int c) {
    return kRankOf[static_cast<size_t>(c)];
}
inline bool RedOf(int c) {
    return c < 26;
}

constexpr int kMaxPile = 32; // 19 face-down cards (a position from outside) and a run of thirteen fit
constexpr int kMaxMoves = 160;
constexpr uint8_t kNone = 0xff;
constexpr uint64_t kRestartUnitNodes = 5'000;
// The spread of the priorities of each restart after the first, in turn: a portfolio from orders
// near the priorities to nearly random ones (the priorities of one position span about 100).
constexpr std::array<int, 3> kRestartNoise = {400, 100, 200}; // by attempt modulo 3
constexpr size_t kMaxPath = 1500;                             // applied moves, automatic ones included
constexpr int kFirstFastShare = 100;                          // drawing more: before the search drawing one (see Solve)
constexpr int kFastShare = 10;                                // the fast search gets 1 / kFastShare of a time budget
constexpr uint64_t kLookDrawingOneNodes = 500'000;            // the search drawing one's look for a win
constexpr uint64_t kLookDrawingThreeNodes = 200'000;          // drawing one: the fast search drawing three's look
// Below a position of the proof drawing more whose question to the search drawing one was cut, the
// questions get four times the nodes, up to three times over (see Search).
constexpr int kAskGrowthShift = 2;
constexpr int kAskGrowths = 3;

// CPU seconds the calling thread has used. Budgets and reported times count what the search got,
// not what other programs on a shared machine took.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The i-th term (from 1) of the Luby sequence 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 ...
uint64_t Luby(uint64_t i) {
    for (;;) {
        int k = 1;
        while ((uint64_t{1} << k) - 1 < i) ++k;
        if (i == (uint64_t{1} << k) - 1) return uint64_t{1} << (k - 1);
        i -= (uint64_t{1} << (k - 1)) - 1;
    }
}

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A waste length's hash leaves the bits the tables index by (from bit 20 up) alone but for the
// lowest three: so the positions that differ only in the waste lie in one cache line of the
// visited table (the waste-dominance look-ups then cost no more misses). The tags the tables
// compare (from bit 15 up) still tell each length apart.
constexpr uint64_t kWasteBits = (uint64_t{0xff} << 15) | ~((uint64_t{1} << 51) - 1);

struct Zobrist {
    uint64_t pile[kMaxPile][52];
    uint64_t down[kMaxPile]; // a position given from outside may hold more face-down cards than a deal
    uint64_t talon[52];
    uint64_t waste[25];
    Zobrist() {
        uint64_t seed = 0x5eed5eed12345678ull;
        for (auto& row : pile)
            for (auto& v : row) v = SplitMix(seed);
        for (auto& v : down) v = SplitMix(seed);
        for (auto& v : talon) v = SplitMix(seed);
        for (size_t i = 0; i < std::size(waste); ++i) {
            // Each length's tag bits differ from every other's.
            for (bool distinct = false; !distinct;) {
                waste[i] = SplitMix(seed) & kWasteBits;
                distinct = (waste[i] >> 15) != 0;
                for (size_t j = 0; j < i && distinct; ++j) distinct = (waste[i] ^ waste[j]) >> 15 != 0;
            }
        }
    }
};
const Zobrist kZobrist;

// Per card, the cards of its suit below its rank (bit c for card c).
constexpr std::array<uint64_t, 52> kLowerOfSuit = [] {
    std::array<uint64_t, 52> lower{};
    for (int c = 0; c < 52; ++c) lower[static_cast<size_t>(c)] = ((uint64_t{1} << (c % 13)) - 1) << (c / 13 * 13);
    return lower;
}();

enum Kind : uint8_t {
    kTabFound,
    kTabTab,
    kTalonFound,
    kTalonTab,
    kFoundTab
};

enum Link : uint8_t {
    kAlone,
    kTwinFollows, // a partial run: the other card of its rank and colour takes its place
    kCardFollows, // a talon card to the tableau: a card then goes onto it
    kBackUsed,    // a card back from its foundation: a card goes onto it, or the next one comes back
};

struct Move {
    uint8_t kind;
    uint8_t from;  // pile, talon position or suit
    uint8_t to;    // pile (tableau destinations)
    uint8_t index; // run start of a tableau move; 1 when a talon move recycles
    int16_t prio;
    // The proof's search makes this move only together with a next one that puts a given card
    // onto a given pile (see SearchLinked).
    uint8_t link;

    // Left uninitialised (Move{} is all zero), so that the move arrays on the search's stack cost
    // nothing to set up.
    Move() = default;
    constexpr Move(uint8_t kind_, uint8_t from_, uint8_t to_, uint8_t index_, int16_t prio_, uint8_t link_ = kAlone)
        : kind(kind_), from(from_), to(to_), index(index_), prio(prio_), link(link_) {}
};

// Highest priority first; an insertion sort keeps equal moves in generation order.
void SortByPriority(Move* moves, int n) {
    for (int i = 1; i < n; ++i) {
        const Move m = moves[i];
        int k = i - 1;
        while (k >= 0 && moves[k].prio < m.prio) {
            moves[k + 1] = moves[k];
            --k;
        }
        moves[k + 1] = m;
    }
}

struct Applied {
    Move move;
    uint8_t card;
    bool flipped;
    bool isAuto;
    uint8_t prevW;
    uint8_t prevTlen;
    uint8_t prevRecycles;
    int8_t destCard;  // card the moved card went onto, -1 for a base
    uint8_t flipCard; // the face-down card the move uncovered, when flipped
    uint16_t cost;    // solution steps the move takes (draws, recycle, turn, move)
};

// Zeroed 64-bit words in memory mapped for them alone. A large table is asked for on huge pages:
// the search probes it at random, and with small pages nearly every probe of a table far larger
// than the cache would also miss the address translation.
class ZeroedWords {
public:
    ZeroedWords() = default;
    explicit ZeroedWords(size_t count) : _size(count) {
        const size_t bytes = count * sizeof(uint64_t);
        if (bytes < kHugePage) {
            _owned = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
            if (_owned == nullptr) throw std::bad_alloc();
            _words = _owned;
            return;
        }
        // Fresh anonymous pages read as zero; one huge page more leaves room to align.
        _mapped = bytes + kHugePage;
        void* at = mmap(nullptr, _mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        _map = at;
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(at) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
        _words = reinterpret_cast<uint64_t*>(aligned);
#ifdef MADV_HUGEPAGE
        madvise(_words, bytes, MADV_HUGEPAGE);
#endif
    }
    ~ZeroedWords() {
        Release();
    }
    ZeroedWords(const ZeroedWords&) = delete;
    ZeroedWords& operator=(const ZeroedWords&) = delete;
    ZeroedWords(ZeroedWords&& other) noexcept {
        Swap(other);
    }
    ZeroedWords& operator=(ZeroedWords&& other) noexcept {
        ZeroedWords(std::move(other)).Swap(*this);
        return *this;
    }

    void Swap(ZeroedWords& other) noexcept {
        std::swap(_words, other._words);
        std::swap(_size, other._size);
        std::swap(_owned, other._owned);
        std::swap(_map, other._map);
        std::swap(_mapped, other._mapped);
    }
    size_t size() const {
        return _size;
    }
    uint64_t& operator[](size_t i) {
        return _words[i];
    }
    const uint64_t& operator[](size_t i) const {
        return _words[i];
    }
    uint64_t* begin() {
        return _words;
    }
    uint64_t* end() {
        return _words + _size;
    }
    const uint64_t* begin() const {
        return _words;
    }
    const uint64_t* end() const {
        return _words + _size;
    }

private:
    static constexpr size_t kHugePage = size_t{1} << 21;

    void Release() {
        std::free(_owned);
        if (_map != nullptr) munmap(_map, _mapped);
        _words = _owned = nullptr;
        _map = nullptr;
        _size = _mapped = 0;
    }

    uint64_t* _words = nullptr;
    size_t _size = 0;
    uint64_t* _owned = nullptr; // small arrays come from the heap
    void* _map = nullptr;
    size_t _mapped = 0;
};

// Visited positions: 49 bits of the key; in the low three bits the fewest recycles with which the
// position was reached (a position reached again with no fewer recycles has nothing new), or
// kUnknown for a position whose search was cut off by the budget: a later attempt must search it
// again, while a position searched to the end stays known to be lost. When solutions are being
// shortened, the next twelve bits hold the steps taken to reach the position, which must be
// fewer too for a second visit to count.
class VisitedTable {
public:
    // Small, so that a search of a few hundred nodes (most first wins) neither clears nor evicts
    // from the caches a large table; a longer search grows it (what a position finds does not
    // depend on the table's size).
    static constexpr size_t kInitial = size_t{1} << 12;
    static constexpr uint64_t kLow = (uint64_t{1} << 15) - 1;
    static constexpr uint64_t kUnknown = 7;
    static constexpr uint64_t kMaxCost = (uint64_t{1} << 12) - 1;

    void Reset() {
        if (_count == 0 && _slots.size() == kInitial) return; // nothing to clear
        if (_slots.size() == kInitial) {
            std::fill(_slots.begin(), _slots.end(), 0);
        } else {
            _slots = ZeroedWords(kInitial);
        }
        _mask = kInitial - 1;
        _count = 0;
    }

    // True when the position is new, unknown, or now reached with fewer recycles.
    bool Visit(uint64_t key, unsigned recycles, unsigned cost = 0) {
        uint64_t entry =
            Tag(key) | std::min<uint64_t>(recycles, kUnknown - 1) | (std::min<uint64_t>(cost, kMaxCost) << 3);
        size_t i = Find(key);
        uint64_t slot = _slots[i];
        if (slot == 0) {
            _slots[i] = entry;
            if (++_count * 2 > _slots.size()) Grow();
            return true;
        }
        uint64_t seen = slot & 7;
        if (seen != kUnknown && seen <= (entry & 7) && (slot & kLow) >> 3 <= (entry & kLow) >> 3) return false;
        _slots[i] = entry;
        return true;
    }

    // Whether Visit(key, recycles) would now say the position has nothing new (no change).
    bool Seen(uint64_t key, unsigned recycles) const {
        const uint64_t slot = _slots[Find(key)];
        if (slot == 0) return false;
        const uint64_t seen = slot & 7;
        return seen != kUnknown && seen <= std::min<uint64_t>(recycles, kUnknown - 1) && (slot & kLow) >> 3 == 0;
    }

    // The fewest recycles recorded for the key, or -1 when it is absent or its search was cut off.
    int Recorded(uint64_t key) const {
        const uint64_t slot = _slots[Find(key)];
        if (slot == 0 || (slot & 7) == kUnknown) return -1;
        return static_cast<int>(slot & 7);
    }

    // Small enough to stay in a core's cache (128 KB).
    bool FitsInCache() const { return _slots.size() <= (size_t{1} << 14); }

    // Starts the look-up's cache miss. A function that only prefetches counts as free of side
    // effects to the compiler, which then drops calls to it (PrefetchVerdict and PrefetchAfter
    // were so): the empty volatile statement keeps every prefetch.
    void Prefetch(uint64_t key) const {
        const uint64_t* slot = &_slots[static_cast<size_t>(key >> 20) & _mask];
        __builtin_prefetch(slot);
        asm volatile("" : : "r"(slot));
    }

    // True when the position was visited and its search not cut off by the budget.
    bool Known(uint64_t key) const {
        const uint64_t slot = _slots[Find(key)];
        return slot != 0 && (slot & 7) != kUnknown;
    }

    void MarkUnknown(uint64_t key) {
        size_t i = Find(key);
        if (_slots[i] != 0) _slots[i] |= kUnknown;
    }

private:
    static uint64_t Tag(uint64_t key) {
        uint64_t tag = key & ~kLow;
        return tag == 0 ? kLow + 1 : tag;
    }

    // The slot holding the key, or the empty slot where it would go.
    size_t Find(uint64_t key) const {
        uint64_t tag = Tag(key);
        size_t i = static_cast<size_t>(key >> 20) & _mask;
        while (_slots[i] != 0 && (_slots[i] & ~kLow) != tag) i = (i + 1) & _mask;
        return i;
    }

    void Grow() {
        ZeroedWords old(_slots.size() * 2);
        old.Swap(_slots);
        _mask = _slots.size() - 1;
        for (uint64_t slot : old) {
            if (slot == 0) continue;
            size_t i = static_cast<size_t>(slot >> 20) & _mask;
            while (_slots[i] != 0) i = (i + 1) & _mask;
            _slots[i] = slot;
        }
    }

    ZeroedWords _slots = ZeroedWords(kInitial);
    size_t _mask = kInitial - 1;
    size_t _count = 0;
};

// The open positions' indices by key (see Solver::Impl::Search): linear probing with deletion by
// shifting back, so that no search leaves tombstones behind.
class OpenTable {
public:
    static constexpr int32_t kAbsent = -1;

    int32_t Find(uint64_t key) const {
        for (size_t i = Home(key);; i = (i + 1) & _mask) {
            if (_slots[i].index == kAbsent) return kAbsent;
            if (_slots[i].key == key) return _slots[i].index;
        }
    }

    void Set(uint64_t key, int32_t index) {
        if ((_count + 1) * 2 > _slots.size()) Grow();
        size_t i = Home(key);
        while (_slots[i].index != kAbsent && _slots[i].key != key) i = (i + 1) & _mask;
        if (_slots[i].index == kAbsent) ++_count;
        _slots[i] = {key, index};
    }

    // Removes the key if it maps to this index.
    void Erase(uint64_t key, int32_t index) {
        size_t i = Home(key);
        while (_slots[i].index != kAbsent && _slots[i].key != key) i = (i + 1) & _mask;
        if (_slots[i].index != index) return;
        --_count;
        // Shift back the entries after it whose home lies at or before the hole.
        for (size_t j = (i + 1) & _mask; _slots[j].index != kAbsent; j = (j + 1) & _mask) {
            const size_t home = Home(_slots[j].key);
            if (((j - home) & _mask) >= ((j - i) & _mask)) {
                _slots[i] = _slots[j];
                i = j;
            }
        }
        _slots[i].index = kAbsent;
    }

    void Clear() {
        if (_count == 0) return;
        if (_slots.size() > kInitial) {
            std::vector<Slot>(kInitial).swap(_slots);
            _mask = kInitial - 1;
        } else {
            std::fill(_slots.begin(), _slots.end(), Slot{});
        }
        _count = 0;
    }

private:
    struct Slot {
        uint64_t key = 0;
        int32_t index = kAbsent;
    };
    static constexpr size_t kInitial = size_t{1} << 12;

    size_t Home(uint64_t key) const { return static_cast<size_t>(key >> 24) & _mask; }

    void Grow() {
        std::vector<Slot> old(_slots.size() * 2);
        old.swap(_slots);
        _mask = _slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index == kAbsent) continue;
            size_t i = Home(slot.key);
            while (_slots[i].index != kAbsent) i = (i + 1) & _mask;
            _slots[i] = slot;
        }
    }

    std::vector<Slot> _slots = std::vector<Slot>(kInitial);
    size_t _mask = kInitial - 1;
    size_t _count = 0;
};

struct Pile {
    uint8_t cards[kMaxPile];
    uint8_t len;
    uint8_t down;
};

// ---- dead ends ---------------------------------------------------------------------------------

constexpr uint64_t CardBit(int c) {
    return uint64_t{1} << c;
}

constexpr uint64_t kSuitCards = (uint64_t{1} << 13) - 1;
constexpr uint64_t kAllCards = (uint64_t{1} << 52) - 1;
constexpr uint64_t kKings = CardBit(12) | CardBit(25) | CardBit(38) | CardBit(51);
constexpr uint64_t kSuitBases = CardBit(0) | CardBit(13) | CardBit(26) | CardBit(39); // the Aces

// The cards that can be put onto one of `cards` on the tableau (a rank lower, of the other
// colour): suits 0 and 1 are red, 2 and 3 black, 13 bits each.
inline uint64_t CardsGoingOnto(uint64_t cards) {
    const uint64_t redRanks = (cards | cards >> 13) & kSuitCards;
    const uint64_t blackRanks = (cards >> 26 | cards >> 39) & kSuitCards;
    const uint64_t red = blackRanks >> 1, black = redRanks >> 1;
    return red | red << 13 | black << 26 | black << 39;
}

// The talon positions k that lie `behind` positions off the alignment of a fresh pass's stops
// (draw - 1, 2 * draw - 1, ...), as bits; and the same from a table for draws of one to three.
constexpr uint32_t OffAlignment(int draw, int behind) {
    uint32_t positions = 0;
    for (int k = 0; k < kStockCards; ++k)
        if (((k - (draw - 1)) % draw + draw) % draw == behind) positions |= uint32_t{1} << k;
    return positions;
}
constexpr std::array<std::array<uint32_t, 3>, 4> kOffAlignment = [] {
    std::array<std::array<uint32_t, 3>, 4> table{};
    for (int draw = 1; draw <= 3; ++draw)
        for (int behind = 0; behind < draw; ++behind)
            table[static_cast<size_t>(draw)][static_cast<size_t>(behind)] = OffAlignment(draw, behind);
    return table;
}();

// The talon as the dead-end check sees it: cards in draw order, the waste length, and whether a
// recycle is still allowed.
struct TalonView {
    const uint8_t* cards;
    int len;
    int waste;
    int drawCount;
    bool recycle;
};

// The tableau as the dead-end check reads it: per tableau card the card under it (kNone for a
// pile's bottom card; other entries are not read), the tableau's cards, its face-up cards and
// the pile tops as masks, and whether a pile is empty.
struct TableauView {
    const uint8_t* below;
    uint64_t tableau;
    uint64_t faceUp;
    uint64_t tops;
    bool empty;
};

// True when no play from the position wins, shown without searching: some tableau card can never
// leave the card it lies on, or some talon card never leaves the talon. An optimistic game over
// facts that only grow, taken to its least fixed point, holds everything any real play can do:
// - `off`: a tableau card leaves the card under it (or the pile's base) at some time. Every card
//   must, to go home. When it first does it moves as the bottom of what it carries (cards on it
//   only ever leave it or travel with it), face up (a face-down card is turned only once it is
//   the top), onto a parent (rank + 1, other colour) that is then a pile top, or home (it is the
//   top, and every lower card of its suit is home already), or, a King, into a pile empty then.
// - `reached`: a card is a pile top at some time. A tableau card is one only once the card on it
//   has left it (whatever else happened to the pile); a talon or foundation card only once it has
//   been put onto the tableau: onto a reached parent, or a King into an empty pile. A foundation
//   card comes back only after every card above it on its foundation has.
// - `open`: a talon position comes to the waste top at some time: the waste top now, a position
//   the draws of this pass or (with a recycle left) of a fresh pass stop at, the one under a card
//   that leaves from the top, or, with a recycle left, a position once as many cards before it can
//   leave as it lies off the next passes' stops (each card taken out before it shifts it by one
//   against them; taking the top does not change where the draws of this pass stop). A talon card
//   leaves only from the top.
// A pile is empty at some time only if it is now or its bottom card leaves its base. A card goes
// home only if it is a foundation card now, or an open talon card or a reached tableau card whose
// lower cards all go home. Each rule asks of a real play only what the real move needs at an
// earlier time, so by induction over the moves of a won play every card of it gets `off` and every
// talon card leaves: a card that cannot proves the position lost under the full rules. The
// positions it finds are simply lost, so the searches treat them as positions without moves.
bool NoCardCanLeave(const TableauView& tableauView, const uint8_t* found, const TalonView& talonView);

bool NoCardCanLeave(const Pile* piles, const uint8_t* found, const TalonView& talonView) {
    uint8_t below[52];
    TableauView view{below, 0, 0, 0, false};
    for (int p = 0; p < 7; ++p) {
        const Pile& pile = piles[p];
        if (pile.len == 0) {
            view.empty = true;
            continue;
        }
        uint8_t under = kNone;
        for (int k = 0; k < pile.len; ++k) {
            const uint8_t c = pile.cards[k];
            view.tableau |= CardBit(c);
            if (k >= pile.down) view.faceUp |= CardBit(c);
            below[c] = under;
            under = c;
        }
        view.tops |= CardBit(under);
    }
    return NoCardCanLeave(view, found, talonView);
}

// The same from the tableau's links and masks as the search keeps them.
bool NoCardCanLeave(const TableauView& tableauView, const uint8_t* found, const TalonView& talonView) {
    const uint8_t* below = tableauView.below;
    const uint64_t tableau = tableauView.tableau, faceUp = tableauView.faceUp;
    uint64_t reached = tableauView.tops;
    bool empty = tableauView.empty;
    uint64_t home = 0, homeTops = 0;
    for (int s = 0; s < 4; ++s) {
        home |= ((uint64_t{1} << found[s]) - 1) << (13 * s);
        if (found[s] > 0) homeTops |= CardBit(s * 13 + found[s] - 1);
    }
    const uint64_t talon = kAllCards & ~tableau & ~home;
    // Talon positions the draws stop at, without a card leaving.
    const int tlen = talonView.len, draw = talonView.drawCount;
    const uint32_t allPositions = (uint32_t{1} << tlen) - 1;
    uint32_t aligned = 0;
    if (tlen > 0) {
        aligned |= uint32_t{1} << (tlen - 1);
        if (talonView.waste > 0) aligned |= uint32_t{1} << (talonView.waste - 1);
        for (int k = talonView.waste - 1 + draw; k < tlen; k += draw) aligned |= uint32_t{1} << k;
        if (talonView.recycle)
            for (int k = draw - 1; k < tlen; k += draw) aligned |= uint32_t{1} << k;
    }
    // Drawing one with a recycle left reaches every talon card at any time.
    const bool wholeTalon = aligned == allPositions;
    // Per number of positions `behind` a talon position lies off the next passes' alignment, the
    // positions that do (draws of one to three from a table).
    uint32_t offAlignment[kStockCards]; // read only below `draw`, where filled
    if (talonView.recycle && !wholeTalon) {
        for (int behind = 0; behind < draw && behind < kStockCards; ++behind)
            offAlignment[behind] = draw <= 3 ? kOffAlignment[static_cast<size_t>(draw)][static_cast<size_t>(behind)]
                                             : OffAlignment(draw, behind);
    }
    uint32_t open = aligned, leavingTalon = 0, goesAt = 0;
    uint64_t talonOpen = wholeTalon ? talon : 0, goesSeen = 0;
    uint8_t positionOf[52];
    if (!wholeTalon) {
        for (int k = 0; k < tlen; ++k) positionOf[talonView.cards[k]] = static_cast<uint8_t>(k);
        for (uint32_t rest = open; rest != 0; rest &= rest - 1)
            talonOpen |= CardBit(talonView.cards[__builtin_ctz(rest)]);
    }
    uint64_t off = 0;
    for (;;) {
        // Cards whose lower cards can all go home: each suit from its foundation up while the next
        // card can be reached. One addition for the four suits: without the Kings' bits no carry
        // leaves a suit, and a King is ready once the Queen is.
        const uint64_t homeable = (home | talonOpen | reached) & ~kKings;
        const uint64_t homeReady = ((homeable + kSuitBases) ^ homeable) & kAllCards;
        const uint64_t ontoReached = CardsGoingOnto(reached) | (empty ? kKings : 0);
        // Where a reached card (or a talon card at the top) can go.
        const uint64_t canGo = ontoReached | homeReady;
        const uint64_t leaving = tableau & ~off & (faceUp | reached) & (ontoReached | (homeReady & reached));
        // A foundation card comes back only once the cards above it on its foundation have.
        const uint64_t back = home & (homeTops | ((reached & home) >> 1 & ~kKings));
        const uint64_t placed = (talonOpen | back) & ~reached & ontoReached;
        bool changed = (leaving | placed) != 0;
        reached |= placed;
        for (uint64_t rest = leaving; rest != 0; rest &= rest - 1) {
            // Down the pile while each card uncovered can go on at once.
            for (int c = __builtin_ctzll(rest);;) {
                off |= CardBit(c);
                const uint8_t under = below[c];
                if (under == kNone) {
                    empty = true;
                    break;
                }
                reached |= CardBit(under);
                if ((off & CardBit(under)) != 0 || (canGo & CardBit(under)) == 0) break;
                c = under;
            }
        }
        // A talon card leaves from the top for home or onto a reached parent. The open positions
        // are closed under the rules below for the cards that can leave so far: only a new one
        // can open more.
        if (!wholeTalon && (canGo & talon & ~goesSeen) != 0) {
            for (uint64_t rest = canGo & talon & ~goesSeen; rest != 0; rest &= rest - 1)
                goesAt |= uint32_t{1} << positionOf[__builtin_ctzll(rest)];
            goesSeen |= canGo & talon;
            const uint32_t before = open;
            for (;;) {
                const uint32_t leave = open & goesAt;
                uint32_t next = open | leave >> 1;
                if (talonView.recycle && leave != 0) {
                    // The next passes' draws stop at a position once as many cards before it have
                    // left as it lies off their alignment: those `behind` off it open above the
                    // `behind`-th lowest position left.
                    next |= allPositions & offAlignment[0];
                    uint32_t lefts = leave;
                    for (int behind = 1; behind < draw && lefts != 0; ++behind) {
                        const uint32_t above = ~((lefts & (0u - lefts)) * 2 - 1); // above the lowest left
                        next |= allPositions & offAlignment[behind] & above;
                        lefts &= lefts - 1;
                    }
                }
                if (next == open) {
                    changed |= leave != leavingTalon;
                    leavingTalon = leave;
                    break;
                }
                open = next;
                changed = true;
            }
            for (uint32_t rest = open & ~before; rest != 0; rest &= rest - 1)
                talonOpen |= CardBit(talonView.cards[__builtin_ctz(rest)]);
        }
        if ((tableau & ~off) == 0 && (wholeTalon || leavingTalon == allPositions)) return false;
        if (!changed) return true;
    }
}

// Steps any win from the position still takes: a move home for every card not there, a turn for
// every face-down card, and the draws that turn every stock card at least once. A card lying on a
// lower card of its own suit cannot go home before that one, so it must leave the pile by a
// tableau move first: one each for the face-down ones (each leaves alone, as the pile's top) and
// one for the face-up run, whose cards may leave together. (The cards of a run below one of its
// cards are higher, so only face-down ones can block.)
int WinStepsAtLeast(const Pile* piles, const uint8_t* found, const TalonView& talonView) {
    int extra = 0;
    for (int p = 0; p < 7; ++p) {
        const Pile& pile = piles[p];
        extra += pile.down;
        uint64_t below = 0; // face-down cards under the current one
        for (int k = 0; k < pile.down; ++k) {
            const int c = pile.cards[k];
            extra += (below & kLowerOfSuit[static_cast<size_t>(c)]) != 0;
            below |= uint64_t{1} << c;
        }
        uint64_t runNeeds = 0;
        for (int k = pile.down; k < pile.len; ++k) runNeeds |= kLowerOfSuit[pile.cards[k]];
        extra += (below & runNeeds) != 0;
    }
    const int home = found[0] + found[1] + found[2] + found[3];
    const int stock = talonView.len - talonView.waste;
    return (52 - home) + extra + (stock + talonView.drawCount - 1) / talonView.drawCount;
}

} // namespace

struct Solver::Impl {
    SolverOptions options;

    Pile piles[7];
    uint8_t found[4];
    int foundTotal;
    uint8_t talon[24];
    uint8_t tlen;
    uint8_t w; // cards of the talon already turned: talon[0..w) is the waste, talon[w-1] its top
    uint8_t recycles;
    uint64_t pileHash[7];
    uint64_t talonHash;
    uint64_t talonMask; // bit c: card c is in the talon
    // The tableau's links and masks, kept up by every change of a pile (see PushCard, PopCard,
    // SetDown): per tableau card the card under it (kNone for a pile's bottom card), the face-up
    // cards and the pile tops. The dead-end check and the automatic moves read them instead of
    // walking every pile.
    uint8_t under[52];
    uint64_t upCards = 0;
    uint64_t topCards = 0;
    uint64_t pileUp[7] = {}; // per pile its face-up cards
    uint64_t nextHome = 0;   // the cards that can go home now: each suit's next one

    std::vector<Applied> path;
    VisitedTable visited;
    uint64_t nodes = 0;
    uint64_t deadEnds = 0;       // positions the dead-end check proved lost
    bool aborted = false;        // the current attempt stopped
    bool stopAll = false;        // the whole budget is spent
    bool depthCut = false;       // some path was cut for its length
    int pathCost = 0;            // solution steps of the moves applied
    std::vector<Step> bestSteps; // the shortest win found
    uint64_t attemptStart = 0;
    uint64_t attemptLimit = 0; // 0: the attempt may use the whole budget
    int noise = 0;             // random spread added to move priorities (restarts only)
    uint64_t noiseState = 0;
    double deadline = 0; // in ThreadSeconds()
    bool hasDeadline = false;
    // The budget of the current phase of the search (within the whole one).
    uint64_t phaseNodeLimit = 0;
    double phaseDeadline = 0;
    // The move set under which an exhausted search proves the deal lost: besides the fast
    // search's moves, a partial run that lets the other card of its rank and colour in, and only
    // the moves that are of use right away (see Generate).
    bool proofMoves = false;
    // The proof's search drawing more asks the draw-one object about each new position.
    bool askDrawingOne = false;

    explicit Impl(SolverOptions o) : options(o) {}

    // `resume`: the fast search goes on with its next restart, its table as it was.
    bool RunPhase(bool& exhausted, bool resume = false);
    int nextAttempt = 0;
    double pauseAfter = 0; // the fast search pauses at the first restart after this (0: never)

    // Drawing one card with any number of recycles every talon card can be played at any time, so
    // a play drawing more is also one drawing one (the same cards taken in the same order leave
    // the same tableau, foundations and talon order): a deal lost drawing one is lost drawing
    // more. True when a search drawing one proves that before `until` (in ThreadSeconds()): a
    // short look for a win first, which most deals have drawing one, then the proof's search.
    std::unique_ptr<Impl> drawingOne;
    // The draw-one object, with nothing known yet.
    Impl& FreshDrawingOne() {
        if (!drawingOne) drawingOne = std::make_unique<Impl>(options);
        drawingOne->visited.Reset();
        drawingOne->known.Reset();
        return *drawingOne;
    }
    bool LostDrawingOne(double until) {
        Impl& one = FreshDrawingOne();
        one.start = start;
        SolverOptions relaxed{1, -1, kLookDrawingOneNodes, 0};
        relaxed.deadEnds = options.deadEnds;
        SolveResult result = one.Solve(relaxed);
        if (result.status == SolveStatus::OutOfBudget && ThreadSeconds() < until) {
            const uint64_t looked = result.nodes;
            relaxed.nodeLimit = 0;
            relaxed.timeLimitSeconds = until - ThreadSeconds();
            relaxed.fastSearch = false;
            // The positions the proof's search drawing one proves lost stay known to the oracle
            // below (the fast look's table is not kept: its marks prove nothing).
            one.keepTable = true;
            result = one.Solve(relaxed);
            one.keepTable = false;
            result.nodes += looked;
        }
        nodes += result.nodes;
        deadEnds += result.deadEnds;
        return result.status == SolveStatus::Unsolvable;
    }
    // Drawing one card with any number of recycles, for the same reason, a win drawing three is a
    // win drawing one: played card by card, every talon card it takes is within reach. The search
    // drawing three reaches fewer talon cards from each position, so its fast search goes other
    // ways and wins some deals far sooner. True when a look of its fast search finds a win within
    // `budget` nodes and that win, replayed here card by card, wins: the path then holds it.
    std::unique_ptr<Impl> drawingThree;
    bool WonDrawingThree(uint64_t budget) {
        if (!drawingThree) drawingThree = std::make_unique<Impl>(options);
        Impl& three = *drawingThree;
        three.start = start;
        SolverOptions look{3, -1, budget, 0};
        look.deadEnds = options.deadEnds;
        look.rolloutNodes = 0;
        const SolveResult result = three.Solve(look);
        nodes += result.nodes;
        deadEnds += result.deadEnds;
        return result.status == SolveStatus::Solved && PlayDrawingThreeWin(result.steps);
    }
    // Plays a win drawing three from the start card by card (see WonDrawingThree): true when it
    // wins so, the path then holding the win. Drawing one plays home safe talon cards (no card can
    // need them) that drawing three may have had to put down first: such a card stays home, and
    // no card of the win goes onto it, since those are home too (once all are, the rest is skipped).
    bool PlayDrawingThreeWin(const std::vector<Step>& win) {
        Init(start);
        ApplyAutos();
        for (const CardMove& move : CardMovesOf(win)) {
            if (found[SuitOf(move.card)] > RankOf(move.card) && SafeHome(move.card)) continue;
            if (!PlayCardMove(move)) return false;
        }
        return foundTotal == 52 || FinishIfOpen();
    }
    // Drawing one as an oracle for the proof's search drawing more: a position lost drawing one
    // (with any number of recycles) is lost drawing more, for the reason above. The draw-one
    // object answers for positions of the other: from what it was asked before, from its table of
    // positions proven lost (which only ever holds settled ones between two questions), or by a
    // proof's search from the position with a node budget of its own, whose win may end at a
    // position known won (every position along a win found is one: a real game position from
    // which that win's moves play on).
    enum class OneVerdict : uint8_t {
        kLost,
        kWon,
        kOpen
    };
    bool keepTable = false; // Solve leaves the visited table as it is (see LostDrawingOne)
    bool oracle = false;    // a search that answers for another (see VerdictDrawingOne)
    // Positions known won (kept as recycles 0) or lost (1) drawing one: those along its wins, and
    // those asked about as asked, before their automatic moves (which the visited table, whose
    // keys the search's shortcuts rely on being after them, does not hold). Positions of the other
    // search that differ only in the waste are one position here.
    VisitedTable known;
    static constexpr unsigned kKnownWon = 0;
    static constexpr unsigned kKnownLost = 1;
    uint64_t lostByOne = 0; // positions of the proof's search drawing more proven lost so
    OneVerdict VerdictDrawingOne(const Impl& other, uint64_t budget) {
        const uint64_t key = DrawingOneKey(other);
        // One probe of the table: its entries are made without steps, so a known one is won or lost.
        const int recorded = known.Recorded(key);
        if (recorded >= 0) return recorded == kKnownWon ? OneVerdict::kWon : OneVerdict::kLost;
        if (visited.Known(key)) return OneVerdict::kLost;
        std::copy(std::begin(other.piles), std::end(other.piles), std::begin(piles));
        std::copy(std::begin(other.pileHash), std::end(other.pileHash), std::begin(pileHash));
        std::copy(std::begin(other.under), std::end(other.under), std::begin(under));
        upCards = other.upCards;
        topCards = other.topCards;
        std::copy(std::begin(other.pileUp), std::end(other.pileUp), std::begin(pileUp));
        std::copy(std::begin(other.found), std::end(other.found), std::begin(found));
        std::copy(other.talon, other.talon + other.tlen, talon);
        foundTotal = other.foundTotal;
        nextHome = other.nextHome;
        tlen = other.tlen;
        w = other.w;
        talonHash = other.talonHash;
        talonMask = other.talonMask;
        recycles = 0;
        pathCost = 0;
        path.clear();
        options = SolverOptions{1, -1, 0, 0};
        options.deadEnds = other.options.deadEnds;
        proofMoves = true;
        oracle = true;
        noise = 0;
        hasDeadline = false;
        phaseNodeLimit = 0;
        attemptStart = nodes;
        attemptLimit = budget;
        aborted = stopAll = depthCut = false;
        int32_t low = 0;
        const bool won = Search(low);
        // Open positions left are not known to be lost (a cut budget or path, or a win). They are
        // few after most questions: taken out one by one rather than by clearing the whole table.
        for (const OpenEntry& entry : openStack) {
            visited.MarkUnknown(entry.key);
            openIndex.Erase(entry.key, entry.index);
        }
        openStack.clear();
        openIndex.Clear(); // nothing left in it, so nothing to do
        openCounter = 0;
        oracle = false;
        if (!won && (aborted || depthCut)) return OneVerdict::kOpen;
        known.Visit(key, won ? kKnownWon : kKnownLost);
        return won ? OneVerdict::kWon : OneVerdict::kLost;
    }
    // The key drawing one with any number of recycles (see KeyOf) of the other's position.
    static uint64_t DrawingOneKey(const Impl& other) { return other.PileSum() ^ other.talonHash; }
    // Starts the look-ups of VerdictDrawingOne for the other's position.
    void PrefetchVerdict(const Impl& other) const {
        const uint64_t key = DrawingOneKey(other);
        known.Prefetch(key);
        visited.Prefetch(key);
    }
    bool StartIsDeadEnd() {
        Init(start);
        return DeadEnd();
    }
    // Whether the move that led here (the one before `mark`) can have made a live position a dead
    // end: one that puts a card onto the tableau from another pile or the talon. A card going
    // home, or coming back onto the tableau from its foundation top (from where it can always go
    // home again), leaves the check nearly always as it was; skipping it there only prunes less.
    bool MayHaveDied(size_t mark) const {
        if (mark == 0) return true;
        const uint8_t kind = path[mark - 1].move.kind;
        return kind == kTabTab || kind == kTalonTab;
    }
    bool DeadEnd() const {
        bool empty = false;
        for (const Pile& pile : piles) empty |= pile.len == 0;
        uint64_t home = 0;
        for (int s = 0; s < 4; ++s) home |= ((uint64_t{1} << found[s]) - 1) << (13 * s);
        const TableauView view{under, kAllCards & ~talonMask & ~home, upCards, topCards, empty};
        return NoCardCanLeave(view, found, TalonView{talon, tlen, w, options.drawCount, RecycleAllowed()});
    }
    SolveResult Solve(const SolverOptions& given);

    // ---- position ------------------------------------------------------------------------

    Position start;
    uint64_t dealtToTalon = 0; // the cards of the start's talon

    void Init(const Position& position) {
        upCards = topCards = 0;
        std::fill(std::begin(pileUp), std::end(pileUp), 0);
        for (int p = 0; p < 7; ++p) {
            Pile& pile = piles[p];
            pile.len = 0;
            pileHash[p] = 0;
            for (int id : position.piles[p]) PushCard(p, static_cast<uint8_t>(id - 1));
            pile.down = static_cast<uint8_t>(position.faceDown[p]);
            pileHash[p] ^= kZobrist.down[pile.down];
            for (int k = 0; k < pile.down; ++k) {
                upCards &= ~CardBit(pile.cards[k]);
                pileUp[p] &= ~CardBit(pile.cards[k]);
            }
        }
        tlen = 0;
        talonHash = 0;
        talonMask = 0;
        for (int id : position.talon) {
            talon[tlen++] = static_cast<uint8_t>(id - 1);
            talonHash ^= kZobrist.talon[id - 1];
            talonMask |= uint64_t{1} << (id - 1);
        }
        dealtToTalon = talonMask;
        w = static_cast<uint8_t>(position.waste);
        recycles = 0;
        foundTotal = 0;
        for (int suit = 0; suit < 4; ++suit) {
            found[suit] = static_cast<uint8_t>(position.foundation[suit]);
            foundTotal += found[suit];
        }
        nextHome = 0;
        for (int suit = 0; suit < 4; ++suit)
            if (found[suit] < 13) nextHome |= uint64_t{1} << (suit * 13 + found[suit]);
        pathCost = 0;
        path.clear();
    }

    uint64_t Key() const {
        return KeyOf(PileSum(), talonHash, w, tlen); // piles are interchangeable for the search
    }

    // The key from the sum of the piles' hashes and the talon.
    uint64_t KeyOf(uint64_t pileSum, uint64_t talonKey, int waste, int talonLength) const {
        // Drawing one card at a time with any number of recycles reaches every talon card from
        // anywhere, so where the waste stands then changes nothing but the number of draws.
        if (options.drawCount == 1 && options.maxRecycles < 0) return pileSum ^ talonKey;
        // Drawing three with any number of recycles, a waste on the draw cycle's alignment (a
        // multiple of three cards, or the whole talon, or none) reaches exactly the cards of one
        // cycle from the start (positions 2, 5, 8, ... and the last), and taking one leaves the
        // same position whichever aligned waste it came from: all aligned wastes are one.
        if (options.maxRecycles < 0 && (OnDrawCycle(waste) || waste == talonLength)) return pileSum ^ talonKey;
        return pileSum ^ talonKey ^ kZobrist.waste[waste];
    }

    // The key of the position a move leads to, before the automatic moves after it (the key
    // Search looks up first), found without making the move: so that the table look-ups of all
    // the moves of a position start at once instead of one cache miss after another.
    uint64_t KeyAfter(const Move& m, uint64_t pileSum) const {
        uint64_t talonKey = talonHash;
        int waste = w;
        int talonLength = tlen;
        auto replace = [&](int p, uint64_t hash) { pileSum += hash - pileHash[p]; };
        auto flipHash = [&](const Pile& pile, int left) {
            return left > 0 && pile.down == left ? kZobrist.down[left] ^ kZobrist.down[left - 1] : 0;
        };
        switch (m.kind) {
        case kTabFound: {
            const Pile& src = piles[m.from];
            const int left = src.len - 1;
            replace(m.from, pileHash[m.from] ^ kZobrist.pile[left][src.cards[left]] ^ flipHash(src, left));
            break;
        }
        case kTabTab: {
            const Pile& src = piles[m.from];
            const Pile& dst = piles[m.to];
            uint64_t from = pileHash[m.from] ^ flipHash(src, m.index);
            uint64_t to = pileHash[m.to];
            for (int k = m.index; k < src.len; ++k) {
                from ^= kZobrist.pile[k][src.cards[k]];
                to ^= kZobrist.pile[dst.len + k - m.index][src.cards[k]];
            }
            replace(m.from, from);
            replace(m.to, to);
            break;
        }
        case kTalonFound:
        case kTalonTab: {
            const uint8_t c = talon[m.from];
            talonKey ^= kZobrist.talon[c];
            waste = m.from;
            --talonLength;
            if (m.kind == kTalonTab) replace(m.to, pileHash[m.to] ^ kZobrist.pile[piles[m.to].len][c]);
            break;
        }
        case kFoundTab: {
            const int c = m.from * 13 + found[m.from] - 1;
            replace(m.to, pileHash[m.to] ^ kZobrist.pile[piles[m.to].len][c]);
            break;
        }
        }
        return KeyOf(pileSum, talonKey, waste, talonLength);
    }

    // A card put onto a pile face up (Init turns the face-down ones afterwards). These two run at
    // every move and undo, inlined (the compiler left them calls once they kept the masks).
    [[gnu::always_inline]] void PushCard(int p, uint8_t c) {
        Pile& pile = piles[p];
        pileHash[p] ^= kZobrist.pile[pile.len][c];
        if (pile.len > 0) {
            const uint8_t top = pile.cards[pile.len - 1];
            under[c] = top;
            topCards &= ~CardBit(top);
        } else {
            under[c] = kNone;
        }
        topCards |= CardBit(c);
        upCards |= CardBit(c);
        pileUp[p] |= CardBit(c);
        pile.cards[pile.len++] = c;
    }
    [[gnu::always_inline]] uint8_t PopCard(int p) {
        Pile& pile = piles[p];
        uint8_t c = pile.cards[--pile.len];
        pileHash[p] ^= kZobrist.pile[pile.len][c];
        topCards &= ~CardBit(c);
        upCards &= ~CardBit(c);
        pileUp[p] &= ~CardBit(c);
        if (pile.len > 0) topCards |= CardBit(pile.cards[pile.len - 1]);
        return c;
    }
    // Leaves a pile's top `len` cards of a run moved off it (their links go with them).
    void CutPile(int p, int len) {
        Pile& pile = piles[p];
        for (int k = len; k < pile.len; ++k) pileUp[p] &= ~CardBit(pile.cards[k]);
        pile.len = static_cast<uint8_t>(len);
        if (len > 0) topCards |= CardBit(pile.cards[len - 1]);
    }
    void SetDown(int p, uint8_t down) {
        Pile& pile = piles[p];
        pileHash[p] ^= kZobrist.down[pile.down] ^ kZobrist.down[down];
        for (int k = down; k < pile.down; ++k) {
            upCards |= CardBit(pile.cards[k]);
            pileUp[p] |= CardBit(pile.cards[k]);
        }
        for (int k = pile.down; k < down; ++k) {
            upCards &= ~CardBit(pile.cards[k]);
            pileUp[p] &= ~CardBit(pile.cards[k]);
        }
        pile.down = down;
    }
    uint8_t TalonRemove(int pos) {
        uint8_t c = talon[pos];
        std::memmove(talon + pos, talon + pos + 1, static_cast<size_t>(tlen - pos - 1));
        --tlen;
        talonHash ^= kZobrist.talon[c];
        talonMask &= ~(uint64_t{1} << c);
        return c;
    }
    // Where card c lies in the talon, or -1.
    int TalonPosition(int c) const {
        if ((talonMask >> c & 1) == 0) return -1;
        return static_cast<int>(std::find(talon, talon + tlen, c) - talon);
    }
    void TalonInsert(int pos, uint8_t c) {
        std::memmove(talon + pos + 1, talon + pos, static_cast<size_t>(tlen - pos));
        talon[pos] = c;
        ++tlen;
        talonHash ^= kZobrist.talon[c];
        talonMask |= uint64_t{1} << c;
    }
    int8_t TopOrBase(int p) const {
        const Pile& pile = piles[p];
        return pile.len == 0 ? int8_t{-1} : static_cast<int8_t>(pile.cards[pile.len - 1]);
    }

    // Leaves the source pile's new top face up, as the turn step of the solution will.
    bool FlipIfNeeded(int p, Applied& a) {
        Pile& pile = piles[p];
        if (pile.len > 0 && pile.down == pile.len) {
            SetDown(p, static_cast<uint8_t>(pile.down - 1));
            a.flipCard = pile.cards[pile.len - 1];
            return true;
        }
        return false;
    }

    // c is its suit's next card home; then the one above it is.
    void ToFoundation(uint8_t c) {
        ++found[SuitOf(c)];
        ++foundTotal;
        nextHome ^= CardBit(c) | (RankOf(c) < 12 ? CardBit(c + 1) : 0);
    }
    // c is its foundation's top.
    void FromFoundation(uint8_t c) {
        --found[SuitOf(c)];
        --foundTotal;
        nextHome ^= CardBit(c) | (RankOf(c) < 12 ? CardBit(c + 1) : 0);
    }

    void Apply(const Move& m, bool isAuto) {
        Applied a{m, 0, false, isAuto, w, tlen, recycles, -1, kNone, 1};
        if (m.kind == kTalonFound || m.kind == kTalonTab)
            a.cost = static_cast<uint16_t>(1 + TalonSteps(m.from, m.index != 0));
        switch (m.kind) {
        case kTabFound: {
            uint8_t c = PopCard(m.from);
            a.card = c;
            a.destCard = found[SuitOf(c)] == 0 ? int8_t{-1} : static_cast<int8_t>(c - 1);
            ToFoundation(c);
            a.flipped = FlipIfNeeded(m.from, a);
            break;
        }
        case kTabTab: {
            Pile& src = piles[m.from];
            a.card = src.cards[m.index];
            a.destCard = TopOrBase(m.to);
            for (int k = m.index; k < src.len; ++k) {
                pileHash[m.from] ^= kZobrist.pile[k][src.cards[k]];
                PushCard(m.to, src.cards[k]);
            }
            CutPile(m.from, m.index);
            a.flipped = FlipIfNeeded(m.from, a);
            break;
        }
        case kTalonFound:
        case kTalonTab: {
            uint8_t c = TalonRemove(m.from);
            a.card = c;
            w = m.from;
            if (m.index) ++recycles;
            if (m.kind == kTalonFound) {
                a.destCard = found[SuitOf(c)] == 0 ? int8_t{-1} : static_cast<int8_t>(c - 1);
                ToFoundation(c);
            } else {
                a.destCard = TopOrBase(m.to);
                PushCard(m.to, c);
            }
            break;
        }
        case kFoundTab: {
            uint8_t c = static_cast<uint8_t>(m.from * 13 + found[m.from] - 1);
            a.card = c;
            a.destCard = TopOrBase(m.to);
            FromFoundation(c);
            PushCard(m.to, c);
            break;
        }
        }
        if (a.flipped) ++a.cost;
        pathCost += a.cost;
        path.push_back(a);
    }

    int DrawsBetween(int from, int to) const {
        if (to <= from) return 0;
        // The game's two draw counts divide as constants (a division by a variable is slow).
        const int draw = options.drawCount;
        return draw == 1 ? to - from : draw == 3 ? (to - from + 2) / 3 : (to - from + draw - 1) / draw;
    }
    // Whether a waste length is on the draw cycle's alignment: a multiple of the draw count.
    bool OnDrawCycle(int waste) const {
        const int draw = options.drawCount;
        return draw == 1 || (draw == 3 ? waste % 3 == 0 : waste % draw == 0);
    }

    // Draw and recycle steps that bring talon position pos to the waste top.
    int TalonSteps(int pos, bool recycled) const {
        if (!recycled) return DrawsBetween(w, pos + 1);
        return DrawsBetween(w, tlen) + 1 + DrawsBetween(0, pos + 1);
    }

    int StepsLeftAtLeast() const {
        return WinStepsAtLeast(piles, found, TalonView{talon, tlen, w, options.drawCount, RecycleAllowed()});
    }

    // Steps a win from here is likely to take beyond StepsLeftAtLeast (a guess that steers the
    // shortening search; the bound that prunes it stays the sure one): a tableau move for each
    // pile with face-down cards, whose face-up cards seldom all go home first, and a draw again
    // for the waste cards under the top (a draw of three brings three).
    int StepsLeftGuess() const {
        int extra = 0;
        for (const Pile& pile : piles) extra += pile.down > 0;
        if (w > 1) extra += (w - 1) / options.drawCount;
        return extra;
    }

    // Another estimate of the steps a win from here takes, in tenths, fitted by least squares to
    // the steps left along shortened wins of deals outside the benchmark's series: by the cards
    // not home, the face-down cards, the stock's draws, the tableau moves StepsLeftAtLeast counts
    // for cards on a lower one of their suit, the piles with face-down cards, the waste cards
    // under the top (per draw), the talon cards, and per pile 1 + 2 + ... over its face-down
    // cards (a deep pile costs more than its count). A search it steers ends in other wins than
    // one the guess steers; both prune by the sure bound. `atLeast` is StepsLeftAtLeast().
    int StepsLeftFitted10(int atLeast) const {
        int down = 0;
        int piled = 0;
        int depth = 0;
        for (const Pile& pile : piles) {
            down += pile.down;
            piled += pile.down > 0;
            depth += pile.down * (pile.down + 1) / 2;
        }
        const int home = 52 - foundTotal;
        const int stock = DrawsBetween(w, tlen);
        const int features[8] = {
            home, down, stock, atLeast - home - down - stock, piled, w > 1 ? (w - 1) / options.drawCount : 0,
            tlen, depth};
        // Hundredths of a step per unit, drawing one and drawing three.
        static constexpr int kWeights[2][8] = {{84, 76, 356, 115, 71, 335, -172, 35},
                                               {81, 77, 190, 105, 23, 193, 76, 35}};
        const int* weights = kWeights[options.drawCount == 1 ? 0 : 1];
        int sum = 0;
        for (int i = 0; i < 8; ++i) sum += weights[i] * features[i];
        return std::max(sum / 10, 0);
    }

    void UndoLast() {
        Applied a = path.back();
        path.pop_back();
        pathCost -= a.cost;
        const Move& m = a.move;
        switch (m.kind) {
        case kTabFound:
            if (a.flipped) SetDown(m.from, static_cast<uint8_t>(piles[m.from].down + 1));
            FromFoundation(a.card);
            PushCard(m.from, a.card);
            break;
        case kTabTab: {
            if (a.flipped) SetDown(m.from, static_cast<uint8_t>(piles[m.from].down + 1));
            Pile& dst = piles[m.to];
            int count = 0;
            while (dst.cards[dst.len - 1 - count] != a.card) ++count;
            ++count;
            int start = dst.len - count;
            for (int k = start; k < dst.len; ++k) PushCard(m.from, dst.cards[k]);
            for (int k = dst.len - 1; k >= start; --k) pileHash[m.to] ^= kZobrist.pile[k][dst.cards[k]];
            CutPile(m.to, start);
            break;
        }
        case kTalonFound:
        case kTalonTab:
            if (m.kind == kTalonFound) {
                FromFoundation(a.card);
            } else {
                PopCard(m.to);
            }
            TalonInsert(m.from, a.card);
            w = a.prevW;
            recycles = a.prevRecycles;
            break;
        case kFoundTab:
            PopCard(m.to);
            ToFoundation(a.card);
            break;
        }
    }

    void UndoTo(size_t mark) {
        while (path.size() > mark) UndoLast();
    }

    // ---- rules ---------------------------------------------------------------------------

    bool Playable(int c) const { return found[SuitOf(c)] == RankOf(c); }

    // A card that no other card will ever need as a place to go: both cards of the other colour
    // one rank lower are home, and so is the card of this colour two ranks lower that could have
    // used them.
    bool SafeHome(int c) const { return SafeHomeWith(found, c); }
    // The same, with `homeCards` cards home per suit.
    static bool SafeHomeWith(const uint8_t* homeCards, int c) {
        int r = RankOf(c);
        if (r <= 1) return true;
        int s = SuitOf(c);
        if (RedOf(c)) {
            if (homeCards[2] < r || homeCards[3] < r) return false;
        } else {
            if (homeCards[0] < r || homeCards[1] < r) return false;
        }
        return homeCards[s ^ 1] + 1 >= r;
    }

    bool Fits(int c, int p) const {
        const Pile& pile = piles[p];
        if (pile.len == 0) return RankOf(c) == 12;
        int top = pile.cards[pile.len - 1];
        return RankOf(top) == RankOf(c) + 1 && RedOf(top) != RedOf(c);
    }

    // The card of the same rank and colour.
    static int Twin(int c) { return (SuitOf(c) ^ 1) * 13 + RankOf(c); }

    bool RecycleAllowed() const { return options.maxRecycles < 0 || recycles < options.maxRecycles; }

    // The cards that can go home now: each suit's next one.
    uint64_t NextHome() const { return nextHome; }

    // Most positions have no card to play so: the masks tell it without a walk of the piles.
    void ApplyAutos() {
        bool some = options.drawCount == 1 && (nextHome & talonMask) != 0;
        for (uint64_t rest = nextHome & topCards; rest != 0 && !some; rest &= rest - 1)
            some = SafeHome(__builtin_ctzll(rest));
        if (some) PlayAutos();
    }
    void PlayAutos() {
        bool progress = true;
        while (progress) {
            progress = false;
            uint64_t next = NextHome();
            for (int p = 0; p < 7 && (next & topCards) != 0; ++p) {
                const Pile& pile = piles[p];
                if (pile.len == 0) continue;
                int c = pile.cards[pile.len - 1];
                if ((next >> c & 1) != 0 && SafeHome(c)) {
                    Apply(Move{kTabFound, static_cast<uint8_t>(p), 0, 0, 0}, true);
                    progress = true;
                    next = NextHome();
                }
            }
            // In draw three taking a waste card changes which cards later draws reach, so only
            // draw one plays talon cards automatically: the waste top, or with any number of
            // recycles any talon card (each stays reachable whatever the waste position).
            if (options.drawCount == 1 && options.maxRecycles < 0) {
                if ((next & talonMask) == 0) continue;
                // The talon card of lowest position among the suits' next cards that are safe.
                int best = -1;
                for (int suit = 0; suit < 4; ++suit) {
                    if (found[suit] == 13) continue;
                    const int c = suit * 13 + found[suit];
                    if ((talonMask >> c & 1) == 0 || !SafeHome(c)) continue;
                    const int pos = TalonPosition(c);
                    if (best < 0 || pos < best) best = pos;
                }
                if (best >= 0) {
                    uint8_t recycled = best + 1 < w ? 1 : 0;
                    Apply(Move{kTalonFound, static_cast<uint8_t>(best), 0, recycled, 0}, true);
                    progress = true;
                }
            } else if (options.drawCount == 1 && w > 0) {
                int c = talon[w - 1];
                if (Playable(c) && SafeHome(c)) {
                    Apply(Move{kTalonFound, static_cast<uint8_t>(w - 1), 0, 0, 0}, true);
                    progress = true;
                }
            }
        }
    }

    // The proof's search plays home every pile top that can go home and come straight back: one
    // that lies on a face-up card, or a King alone in its pile. From its foundation it can come
    // back onto that card (or into the pile left empty) at once, so the position with it home and
    // the one with it on the tableau reach each other: they win or lose together, and only the
    // first is searched. (Not between a move and the one it waits for, see SearchLinked.)
    // A run is not kept so on the lower of its two parents: a move onto the other one, made to
    // free the lower, would be undone before anything could use it.
    void PlayHomeWhatComesBack() {
        // Told by the masks first: no top that can go home, no talon card that may (drawing one
        // with any number of recycles), and no lower parent face up under a card.
        bool some = options.drawCount == 1 && options.maxRecycles < 0 && (nextHome & talonMask) != 0;
        for (uint64_t rest = nextHome & topCards; rest != 0 && !some; rest &= rest - 1)
            some = CardComesStraightBack(__builtin_ctzll(rest));
        if (!some && (upCards & ~topCards & TwinsOfTops(topCards & ~nextHome)) == 0) return;
        for (bool progress = true; progress;) {
            progress = PlayTalonCardsHome();
            const uint64_t next = NextHome();
            const uint64_t tops = topCards & ~next; // the tops that cannot go home, when none moves
            const bool someHome = tops != topCards;
            for (int p = 0; p < 7 && someHome; ++p) {
                const Pile& pile = piles[p];
                if (pile.len == 0) continue;
                const int c = pile.cards[pile.len - 1];
                if (Playable(c) && TopComesStraightBack(pile)) {
                    Apply(Move{kTabFound, static_cast<uint8_t>(p), 0, 0, 0}, true);
                    progress = true;
                }
            }
            // A run on the higher of its two parents while the lower is a pile top that cannot go
            // home goes onto the lower (suits 0 and 2 are the lower of each colour): the higher is
            // then a pile top, and the run can move back at once. (A parent that can go home is
            // left bare: the run may have moved to let it.)
            const uint64_t twinsOfTops = TwinsOfTops(tops);
            // Such a lower parent lies face up under another card.
            const bool twinUnder = (upCards & ~topCards & twinsOfTops) != 0;
            for (int p = 0; p < 7 && !progress && twinUnder; ++p) {
                const Pile& pile = piles[p];
                for (int k = pile.down + 1; k < pile.len; ++k) {
                    const int under = pile.cards[k - 1];
                    if ((twinsOfTops & CardBit(under)) == 0) continue;
                    const int other = Twin(under);
                    int q = 0;
                    while (TopOrBase(q) != other) ++q;
                    Apply(Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(q), static_cast<uint8_t>(k), 0},
                          true);
                    progress = true;
                    break;
                }
            }
            if (progress) ApplyAutos();
        }
    }

    // The higher cards of the pairs of a rank and colour whose lower card (suits 0 and 2) is in
    // `tops`.
    static uint64_t TwinsOfTops(uint64_t tops) { return (tops & (kSuitCards | kSuitCards << 26)) << 13; }

    // TopComesStraightBack for pile top c, from the links.
    bool CardComesStraightBack(int c) const {
        const uint8_t below = under[c];
        return below == kNone ? RankOf(c) == 12 : (upCards & CardBit(below)) != 0;
    }

    // Whether the pile's top lies on a face-up card or is a King alone in its pile: wherever it
    // goes, it can come straight back onto that card (or into the pile left empty).
    static bool TopComesStraightBack(const Pile& pile) {
        return pile.len - 1 > pile.down || (pile.len == 1 && RankOf(pile.cards[0]) == 12);
    }

    // Drawing one with any number of recycles, the proof's search plays home every talon card
    // that can go home while the card under it on its foundation is one no card can need (both
    // cards that could lie on it are home, and so are those that could lie on them): the position
    // with it home wins whenever the one with it in the talon does. A win from the latter never
    // needs that lower card back (so nothing of the suit moves before the card leaves the talon),
    // and the card, which can go nowhere but home or onto the tableau, can come back from its
    // foundation to wherever it would go from the talon; and it can go home at any time. True
    // when a card moved.
    bool PlayTalonCardsHome() {
        if (options.drawCount != 1 || options.maxRecycles >= 0) return false;
        bool moved = false;
        for (int suit = 0; suit < 4; ++suit) {
            if (found[suit] == 0 || found[suit] == 13) continue;
            const int c = suit * 13 + found[suit];
            if ((talonMask >> c & 1) == 0 || !SafeHome(c - 1)) continue;
            const int pos = TalonPosition(c);
            Apply(Move{kTalonFound, static_cast<uint8_t>(pos), 0, static_cast<uint8_t>(pos + 1 < w ? 1 : 0), 0}, true);
            moved = true;
        }
        return moved;
    }

    // With the talon empty and every tableau card face up the game is won: the lowest card left
    // is always a pile top (cards on it would be lower still) and its predecessor is home. So the
    // rest is played home directly instead of searched.
    bool FinishIfOpen() {
        if (tlen != 0) return false;
        for (const Pile& pile : piles)
            if (pile.down != 0) return false;
        const size_t mark = path.size();
        while (foundTotal < 52) {
            bool progress = false;
            for (int p = 0; p < 7; ++p) {
                const Pile& pile = piles[p];
                if (pile.len > 0 && Playable(pile.cards[pile.len - 1])) {
                    Apply(Move{kTabFound, static_cast<uint8_t>(p), 0, 0, 0}, true);
                    progress = true;
                }
            }
            if (!progress) { // cannot happen (see above); searching on is the safe answer
                UndoTo(mark);
                return false;
            }
        }
        return true;
    }

    // The tableau as card masks, for Generate and MovableCards: per pile its face-up cards and the
    // cards that fit onto its top (none onto an empty pile).
    struct TableauMasks {
        uint64_t up[7];
        uint64_t onto[7];
        uint64_t upAll = 0;
        uint64_t ontoAny = 0;
        int firstEmpty = -1;
        bool kingOnDown = false; // a King at the bottom of a face-up run on face-down cards
    };
    void MasksOf(TableauMasks& masks) const {
        masks.upAll = upCards;
        for (int p = 0; p < 7; ++p) {
            const Pile& pile = piles[p];
            masks.up[p] = pileUp[p];
            if (pile.len == 0) {
                masks.onto[p] = 0;
                if (masks.firstEmpty < 0) masks.firstEmpty = p;
                continue;
            }
            masks.onto[p] = CardsGoingOnto(uint64_t{1} << pile.cards[pile.len - 1]);
            masks.ontoAny |= masks.onto[p];
            masks.kingOnDown |= pile.down > 0 && RankOf(pile.cards[pile.down]) == 12;
        }
    }

    // Bit c set: card c could move onto another card right now (face up on the tableau, in the
    // talon, a foundation top); `kingWaiting`: a King could move into an empty pile.
    uint64_t MovableCards(bool& kingWaiting) const {
        TableauMasks masks;
        masks.upAll = upCards;
        for (const Pile& pile : piles) masks.kingOnDown |= pile.down > 0 && RankOf(pile.cards[pile.down]) == 12;
        return MovableCards(masks, kingWaiting);
    }
    uint64_t MovableCards(const TableauMasks& masks, bool& kingWaiting) const {
        uint64_t movable = talonMask | masks.upAll;
        kingWaiting = (talonMask & kKings) != 0 || masks.kingOnDown;
        for (int suit = 0; suit < 4; ++suit) {
            if (found[suit] == 0) continue;
            const int c = suit * 13 + found[suit] - 1;
            movable |= uint64_t{1} << c;
            kingWaiting |= found[suit] == 13 && !SafeHome(c);
        }
        return movable;
    }

    // Whether draws (and at most one recycle) can bring talon position pos to the waste top, as
    // Generate finds: the top, each draw forward, then each draw after a recycle. `recycled`
    // (the talon move's index) tells whether the fewest steps there take the recycle.
    bool TalonReach(int pos, uint8_t& recycled) const {
        const int draw = options.drawCount;
        recycled = 0;
        if (pos == w - 1 || (pos >= w && ((pos + 1 - w) % draw == 0 || pos == tlen - 1))) return true;
        recycled = 1;
        return RecycleAllowed() && ((pos + 1) % draw == 0 || pos == tlen - 1);
    }

    // The proof's moves that put a card, which lies at the bottom of its pile's face-up run, in
    // the talon or on top of a foundation, onto pile `to` (see SearchLinked).
    int MovesOnto(uint8_t card, int to, Move* moves) const {
        if (!Fits(card, to)) return 0;
        int n = 0;
        if (const int pos = TalonPosition(card); pos >= 0) {
            uint8_t recycled = 0;
            if (TalonReach(pos, recycled))
                moves[n++] = Move{kTalonTab, static_cast<uint8_t>(pos), static_cast<uint8_t>(to), recycled, 0};
            return n;
        }
        const int suit = SuitOf(card);
        if (found[suit] > RankOf(card)) {
            if (found[suit] == RankOf(card) + 1 && found[suit] >= 2 && !SafeHome(card))
                moves[n++] = Move{kFoundTab, static_cast<uint8_t>(suit), static_cast<uint8_t>(to), 0, 0};
            return n;
        }
        for (int p = 0; p < 7; ++p) {
            const Pile& src = piles[p];
            if (p == to || src.len == 0 || src.cards[src.down] != card) continue;
            bool kingWaiting = false;
            if (src.down > 0 || (MovableCards(kingWaiting), kingWaiting))
                moves[n++] = Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(to), src.down, 0};
        }
        return n;
    }

    int Generate(Move* moves) {
        int n = 0;
        // Which card fits onto which pile, by masks rather than by ranks and colours per pair.
        TableauMasks masks;
        MasksOf(masks);
        const int firstEmpty = masks.firstEmpty;

        // Talon cards that draws (and at most one recycle) can bring to the waste top.
        const int draw = options.drawCount;
        // In the proof, drawing one with any number of recycles, a talon card goes to the tableau
        // only together with a card onto it while neither card that could go there lies on a
        // foundation (see SearchLinked).
        const bool linkTalon = proofMoves && draw == 1 && options.maxRecycles < 0;
        auto talonMoves = [&](int pos, bool recycled, int cost) {
            int c = talon[pos];
            const uint8_t talonLink = linkTalon && OntoCardsFree(c) ? kCardFollows : kAlone;
            int16_t base = static_cast<int16_t>(-cost - (recycled ? 12 : 0));
            uint8_t rec = recycled ? 1 : 0;
            if (Playable(c))
                moves[n++] = Move{kTalonFound, static_cast<uint8_t>(pos), 0, rec, static_cast<int16_t>(base + 75)};
            if (talonLink == kAlone && PlaysHomeAfter(c)) return;
            if (RankOf(c) == 12) {
                if (firstEmpty >= 0)
                    moves[n++] = Move{kTalonTab, static_cast<uint8_t>(pos),       static_cast<uint8_t>(firstEmpty),
                                      rec,       static_cast<int16_t>(base + 55), talonLink};
                return;
            }
            if ((masks.ontoAny >> c & 1) == 0) return;
            for (int p = 0; p < 7; ++p)
                if ((masks.onto[p] >> c & 1) != 0 && !(talonLink == kAlone && OntoTheHigherTwin(p)))
                    moves[n++] = Move{kTalonTab, static_cast<uint8_t>(pos),       static_cast<uint8_t>(p),
                                      rec,       static_cast<int16_t>(base + 60), talonLink};
        };
        bool reached[24] = {};
        if (w > 0) {
            reached[w - 1] = true;
            talonMoves(w - 1, false, 0);
        }
        int cur = w;
        int draws = 0;
        while (cur < tlen) {
            cur = std::min(cur + draw, static_cast<int>(tlen));
            ++draws;
            reached[cur - 1] = true;
            talonMoves(cur - 1, false, draws);
        }
        if (tlen > 0 && RecycleAllowed()) {
            cur = 0;
            int d = draws;
            while (cur < tlen) {
                cur = std::min(cur + draw, static_cast<int>(tlen));
                ++d;
                if (!reached[cur - 1]) talonMoves(cur - 1, true, d);
            }
        }

        // The proof's move set leaves out moves that are of no use right away: each such move
        // can wait until the move it makes possible (or be left out when there is none), so an
        // exhausted search under it still proves the deal lost. `movable` marks the cards that
        // could move onto a card right now: face up on the tableau, in the talon, foundation tops.
        // (Cards back from the foundations are not filtered so: two of them can each be of use
        // only once the other is down.)
        bool kingWaiting = false; // a King that could move into an empty pile
        const uint64_t movable = proofMoves ? MovableCards(masks, kingWaiting) : 0;

        for (int p = 0; p < 7; ++p) {
            const Pile& src = piles[p];
            if (src.len == 0) continue;
            int top = src.cards[src.len - 1];
            bool topFlips = src.len - 1 == src.down && src.down > 0;
            if (Playable(top))
                moves[n++] = Move{kTabFound, static_cast<uint8_t>(p), 0, 0,
                                  static_cast<int16_t>(topFlips ? 100 + src.down : 50)};
            int lowest = src.cards[src.down];
            // The piles something of this one can go to, in order: those whose top takes one of its
            // face-up cards, and the first empty one for a King on face-down cards.
            uint32_t targets = 0;
            if ((masks.up[p] & masks.ontoAny) != 0)
                for (int q = 0; q < 7; ++q) targets |= ((masks.onto[q] & masks.up[p]) != 0 ? 1u : 0u) << q;
            if (firstEmpty >= 0 && RankOf(lowest) == 12 && src.down > 0) targets |= 1u << firstEmpty;
            targets &= ~(1u << p);
            for (; targets != 0; targets &= targets - 1) {
                const int q = __builtin_ctz(targets);
                const Pile& dst = piles[q];
                if (dst.len == 0) {
                    moves[n++] = Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(q), src.down,
                                      static_cast<int16_t>(85 + src.down)};
                    continue;
                }
                // The face-up card that fits onto the top there (one at most: a run holds one card
                // of each rank).
                const uint64_t fitting = masks.onto[q] & masks.up[p];
                int c = __builtin_ctzll(fitting);
                int j = src.down + (RankOf(lowest) - RankOf(c));
                // Moves alone left out in the proof (see PlaysHomeAfter).
                const bool across = (c == top && PlaysHomeAfter(c)) || OntoTheHigherTwin(q);
                if (j == src.down) {
                    if (across) continue;
                    if (src.down > 0) {
                        moves[n++] = Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(q),
                                          static_cast<uint8_t>(j), static_cast<int16_t>(90 + src.down)};
                    } else if (RankOf(c) != 12 && (!proofMoves || kingWaiting)) {
                        // Emptying a pile is of use only to a King that can move into it.
                        moves[n++] = Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(q),
                                          static_cast<uint8_t>(j), 45};
                    }
                } else if (Playable(src.cards[j - 1])) {
                    if (across) continue;
                    moves[n++] =
                        Move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(q), static_cast<uint8_t>(j), 40};
                } else if (proofMoves && (movable >> Twin(c) & 1) != 0) {
                    // The card left on top can take the other card of the moved card's rank and
                    // colour (the two runs trade places); nothing else can go onto it. The move
                    // is of use only when that card comes next (see SearchLinked).
                    moves[n++] =
                        Move{kTabTab,     static_cast<uint8_t>(p), static_cast<uint8_t>(q), static_cast<uint8_t>(j), 5,
                             kTwinFollows};
                }
            }
        }

        // In the proof a card comes back only together with a move it makes possible (see
        // SearchBack).
        n += ComingBack(moves + n, proofMoves ? kBackUsed : kAlone);

        if (noise > 0)
            for (int i = 0; i < n; ++i)
                moves[i].prio = static_cast<int16_t>(
                    moves[i].prio + static_cast<int>(SplitMix(noiseState) % static_cast<uint64_t>(noise)));

        SortByPriority(moves, n);
        return n;
    }

    // ---- search --------------------------------------------------------------------------

    // The clock is read every 1,024 nodes, and while the search asks the search drawing one also
    // once that has searched 1,024 nodes more: a proof whose positions each ask a question of
    // thousands of nodes would otherwise run on for seconds past its deadline.
    uint64_t askedAtCheck = 0;
    bool TimeToCheck() {
        if ((nodes & 1023) == 0) return true;
        if (!askDrawingOne || drawingOne->nodes - askedAtCheck < 1024) return false;
        askedAtCheck = drawingOne->nodes;
        return true;
    }
    bool OutOfBudget() {
        if ((phaseNodeLimit != 0 && nodes >= phaseNodeLimit) ||
            (hasDeadline && TimeToCheck() && ThreadSeconds() >= phaseDeadline)) {
            stopAll = true;
            return true;
        }
        return attemptLimit != 0 && nodes - attemptStart >= attemptLimit;
    }

    // Positions whose search is not yet known to be final: the ones on the search path, and the
    // ones searched to the end that can reach one of those (a position is lost only when every
    // position it reaches is, so such a one is lost only once the path position it reaches is).
    // Kept in the order of Tarjan's strongly connected components: a position whose search ends
    // without reaching anything above it settles itself and every open one searched after it.
    // An attempt cut off by its budget forgets the open ones, so the lost positions kept for the
    // next attempt are each truly lost. Only the proof's search keeps them: its end is the proof.
    struct OpenEntry {
        uint64_t key;
        int32_t index;
    };
    int32_t openCounter = 0;
    std::vector<OpenEntry> openStack;
    OpenTable openIndex;

    void ForgetOpen() {
        for (const OpenEntry& entry : openStack) visited.MarkUnknown(entry.key);
        openStack.clear();
        openIndex.Clear();
        openCounter = 0;
    }

    // The questions to the search drawing one cut by their nodes along the path since the last
    // one answered. Every position below one is one it reaches drawing one (a move drawing more is
    // one drawing one), so their questions ask about parts of the same space, mostly far smaller:
    // below a cut question each gets four times the nodes, up to 64 times the first budget. Along a
    // path the cut questions then spend at most a third of the last one's nodes, and the proof
    // searches below a position that takes more than the first budget to prove lost only until a
    // question large enough to prove it, rather than down to positions small enough for the first.
    int askCuts = 0;
    struct CutsOnPath {
        int& cuts;
        const int saved = cuts;
        ~CutsOnPath() { cuts = saved; }
    };
    // A question that finds a win tells the proof nothing, and some deals lost drawing three have
    // hardly a position lost drawing one among the proof's: the budgets grow only while the nodes
    // the grown questions spent on wins stay within the largest budget plus those they spent
    // proving positions lost.
    uint64_t grownWon = 0;
    uint64_t grownLost = 0;
    uint64_t FirstAskNodes() const {
        return std::max<uint64_t>(options.askDrawingOneNodes, 1); // (a budget of 0 would mean none at all)
    }
    uint64_t AskNodes() const {
        const uint64_t first = FirstAskNodes();
        if (grownWon > (first << (kAskGrowthShift * kAskGrowths)) + grownLost) return first;
        return first << (kAskGrowthShift * std::min(askCuts, kAskGrowths));
    }

    // `low` takes the lowest index of an open position the search reached (kReachesCut for a
    // path cut for its length, which settles nothing).
    static constexpr int32_t kReachesCut = -1;

    bool Search(int32_t& low) {
        ++nodes;
        if (OutOfBudget()) {
            aborted = true;
            return false;
        }
        size_t mark = path.size();
        // The table look-up below is mostly a cache miss; start it before the automatic moves
        // (which usually change nothing).
        visited.Prefetch(Key());
        ApplyAutos();
        if (proofMoves) PlayHomeWhatComesBack();
        if (foundTotal == 52 || FinishIfOpen()) return true;
        const uint64_t key = Key();
        if (oracle && known.Seen(key, kKnownWon)) return true;
        if (!visited.Visit(key, options.maxRecycles < 0 ? 0u : recycles)) {
            if (proofMoves) {
                const int32_t open = openIndex.Find(key);
                if (open != OpenTable::kAbsent) low = std::min(low, open);
            }
            UndoTo(mark);
            return false;
        }
        // Started here, after the automatic moves and the plays home (which change the key it
        // asks about), and only for a new position: the dead-end check then hides its miss.
        if (askDrawingOne && MayHaveDied(mark)) drawingOne->PrefetchVerdict(*this); // only those asked
        if (options.deadEnds && MayHaveDied(mark) && DeadEnd()) {
            // Lost whatever follows: kept as searched to the end, reaching nothing open.
            ++deadEnds;
            UndoTo(mark);
            return false;
        }
        // The questions cut on the path above, for those below (restored on the way back).
        const CutsOnPath cutsAbove{askCuts};
        if (askDrawingOne && MayHaveDied(mark)) {
            const uint64_t budget = AskNodes();
            const uint64_t before = drawingOne->nodes;
            const OneVerdict verdict = drawingOne->VerdictDrawingOne(*this, budget);
            if (budget > FirstAskNodes()) {
                const uint64_t spent = drawingOne->nodes - before;
                if (verdict == OneVerdict::kWon) grownWon += spent;
                if (verdict == OneVerdict::kLost) grownLost += spent;
            }
            if (verdict == OneVerdict::kLost) {
                // Lost drawing one, so lost: kept as searched to the end, reaching nothing open.
                ++lostByOne;
                UndoTo(mark);
                return false;
            }
            askCuts = verdict == OneVerdict::kOpen ? askCuts + 1 : 0;
        }
        if (path.size() > kMaxPath) {
            // A path this long only shuffles cards back and forth; cut it (keeping the stack
            // small) and do not let the cut pass for a proof that the deal is lost.
            depthCut = true;
            low = kReachesCut;
            visited.MarkUnknown(key);
            UndoTo(mark);
            return false;
        }
        const int32_t index = openCounter++;
        int32_t reached = index;
        if (proofMoves) {
            openStack.push_back({key, index});
            openIndex.Set(key, index);
        }
        Move moves[kMaxMoves];
        const int n = proofMoves && (WasteDominated(key, reached) || TalonCardDominated()) ? 0 : Generate(moves);
        // The keys the moves lead to: their table look-ups start together here. While the fast
        // search's table fits in the cache there is no miss to hide, and most of its moves are
        // never searched (a typical first win follows the first one nearly all the way): each key
        // is found when its move comes up.
        uint64_t keys[kMaxMoves];
        const uint64_t pileSum = PileSum();
        const bool keysWhenSearched = !proofMoves && visited.FitsInCache();
        for (int i = 0; i < n && !keysWhenSearched; ++i) {
            if (moves[i].link != kAlone) continue;
            keys[i] = KeyAfter(moves[i], pileSum);
            visited.Prefetch(keys[i]);
        }
        for (int i = 0; i < n; ++i) {
            const uint64_t before = nodes;
            if (keysWhenSearched && moves[i].link == kAlone) keys[i] = KeyAfter(moves[i], pileSum);
            if (SearchMove(moves[i], reached, keys[i])) {
                if (oracle) known.Visit(key, kKnownWon);
                return true;
            }
            if (aborted) {
                if (!proofMoves) visited.MarkUnknown(key);
                break;
            }
            // A search below the move may have pushed the other moves' slots out of the cache:
            // their look-ups start together again.
            if (nodes - before > 1 && !keysWhenSearched)
                for (int k = i + 1; k < n; ++k)
                    if (moves[k].link == kAlone) visited.Prefetch(keys[k]);
        }
        if (proofMoves && !aborted && reached == index) {
            // Nothing searched from here reaches above it: it and the open positions after it
            // are lost.
            for (;;) {
                OpenEntry entry = openStack.back();
                openStack.pop_back();
                openIndex.Erase(entry.key, entry.index);
                if (entry.index == index) break;
            }
        }
        low = std::min(low, reached);
        UndoTo(mark);
        return false;
    }

    // Drawing more than one with any number of recycles: a position whose draws reach fewer
    // talon cards than they do in the same position with another waste length (WasteReachesMore)
    // wins only if that one does. True when such a one was searched already, which then stands
    // for this one in the proof: `reached` takes its index while it is open. (A win from either
    // takes as many moves from both, and the one that stands for another reaches more, so no
    // two stand for each other.)
    bool WasteDominated(uint64_t key, int32_t& reached) const {
        if (options.drawCount == 1 || options.maxRecycles >= 0 || tlen == 0) return false;
        const bool aligned = OnDrawCycle(w) || w == tlen;
        const uint64_t base = aligned ? key : key ^ kZobrist.waste[w];
        // The wastes that reach more (WasteReachesMore), shortest first, found without a division
        // per length: when this one is on the alignment every one off it, else those off it alike
        // and shorter. Their slots share this position's cache line (see kWasteBits).
        const int draw = options.drawCount;
        const int step = aligned ? 1 : draw;
        for (int x = aligned ? 1 : (draw == 3 ? w % 3 : w % draw); x < (aligned ? tlen : w); x += step) {
            if (aligned && OnDrawCycle(x)) continue;
            const uint64_t other = base ^ kZobrist.waste[x];
            if (!visited.Known(other)) continue;
            const int32_t open = openIndex.Find(other);
            if (open != OpenTable::kAbsent) reached = std::min(reached, open);
            return true;
        }
        return false;
    }

    // Drawing one with any number of recycles: a card dealt to the talon that lies bare on a
    // face-up card (or a King alone in its pile) does no more there than it would in the talon,
    // from where it can come back onto that card (or into that pile) whenever a move uses it; so
    // the same position with it in the talon wins whenever this one does. True when that one was
    // searched to the end (it is lost, and so is this one). One still open does not stand for
    // this one: it may reach this one by putting the card down.
    bool TalonCardDominated() const {
        if (options.drawCount != 1 || options.maxRecycles >= 0) return false;
        const uint64_t pileSum = PileSum();
        uint64_t variants[7];
        int n = 0;
        for (int p = 0; p < 7; ++p) {
            const Pile& pile = piles[p];
            if (pile.len == 0) continue;
            const int t = pile.cards[pile.len - 1];
            if ((dealtToTalon >> t & 1) == 0 || !TopComesStraightBack(pile)) continue;
            const uint64_t hash = pileHash[p] ^ kZobrist.pile[pile.len - 1][t];
            variants[n] = KeyOf(pileSum - pileHash[p] + hash, talonHash ^ kZobrist.talon[t], w, tlen + 1);
            visited.Prefetch(variants[n++]);
        }
        for (int i = 0; i < n; ++i)
            if (visited.Known(variants[i]) && openIndex.Find(variants[i]) == OpenTable::kAbsent) return true;
        return false;
    }

    // Starts the table look-ups of the positions these moves lead to (see KnownAfter).
    void PrefetchAfter(const Move* moves, int n) const {
        const uint64_t pileSum = PileSum();
        for (int i = 0; i < n; ++i)
            if (moves[i].link == kAlone) visited.Prefetch(KeyAfter(moves[i], pileSum));
    }

    uint64_t PileSum() const {
        uint64_t sum = 0;
        for (int p = 0; p < 7; ++p) sum += pileHash[p];
        return sum;
    }

    // Searches below one move of the current position; on a win the path holds it.
    bool SearchMove(const Move& m, int32_t& reached) {
        return SearchMove(m, reached, m.link == kAlone ? KeyAfter(m, PileSum()) : 0);
    }
    // `key`: KeyAfter(m) for a move alone.
    bool SearchMove(const Move& m, int32_t& reached, uint64_t key) {
        if (m.link != kAlone) return SearchLinked(m, reached);
        if (KnownAfter(m, key)) {
            // What Search would find after making the move: a node, and a position seen before.
            ++nodes;
            if (OutOfBudget()) {
                aborted = true;
                return false;
            }
            if (proofMoves) {
                const int32_t open = openIndex.Find(key);
                if (open != OpenTable::kAbsent) reached = std::min(reached, open);
            }
            return false;
        }
        Apply(m, false);
        if (Search(reached)) return true;
        UndoLast();
        return false;
    }

    // Whether the position a move leads to is one the table has seen with nothing new, told
    // without making the move (most moves of the search lead to such a position). `key` is the
    // key of the position right after the move (KeyAfter); Search would look up the key after
    // the automatic moves (and, in the proof, PlayHomeWhatComesBack) instead. The table holds
    // only positions after those, and whether they move a card depends only on what the key
    // tells apart (the piles as a set, the foundations, the talon and, where it counts, the
    // waste), so a key the table holds belongs to positions after which none moves a card: the
    // two keys are then the same.
    bool KnownAfter(const Move& m, uint64_t key) const {
        const unsigned spent = recycles + ((m.kind == kTalonTab || m.kind == kTalonFound) && m.index != 0 ? 1u : 0u);
        return visited.Seen(key, options.maxRecycles < 0 ? 0u : spent);
    }

    // The pile tops as card bits.
    uint64_t TopsMask() const {
        uint64_t tops = 0;
        for (const Pile& pile : piles) tops |= pile.len > 0 ? uint64_t{1} << pile.cards[pile.len - 1] : 0;
        return tops;
    }

    // Moves of use only together with the next one, searched as one (the position between the
    // two is not searched on its own):
    // - A partial run that moves only so that the other card of its first card's rank and colour
    //   can take its place: in a win it can always wait until directly before that card comes
    //   (until then the card it uncovers lies bare, and nothing but those two cards fits onto
    //   it; its other uses, going home or moving on with the run below it, it can wait for just
    //   as well).
    // The card it waits for may lie under others on its foundation, whose returns wait until
    // directly before their own use, the next one's return (SearchBack): they come in between
    // (SearchBuried).
    // - Drawing one with any number of recycles, a talon card to the tableau while neither card
    //   that could go onto it is on a foundation: every talon card stays within reach, so it can
    //   wait until directly before a card goes onto it (going home or to another pile it can do
    //   from the talon, and moving on with the run below it it can wait for), and that card then
    //   needs no return first (it may by then, and the talon card goes down on its own there); a
    //   face-down one cannot be it. A card that must come back first may need places that other
    //   talon cards and returns make in turn (ProofTest), so a talon card waiting for one goes
    //   down on its own. The other card of a moved run's rank and colour, from the talon onto the
    //   card the run uncovered, is linked so as well (the run's move waits with it: the moves in
    //   between use neither the run's place nor the card it left), while a talon card that a
    //   block of returns waits for is not.
    bool SearchLinked(const Move& m, int32_t& reached) {
        const size_t mark = path.size();
        Move next[kMaxMoves];
        int n = 0;
        if (m.link == kTwinFollows) {
            const uint8_t twin = static_cast<uint8_t>(Twin(piles[m.from].cards[m.index]));
            Apply(m, false);
            ApplyAutos();
            // The other card cannot lie on a card: the only two it fits onto are the one
            // uncovered and the one the run went to.
            n = MovesOnto(twin, m.from, next);
            LinkTalonCards(next, n);
            PrefetchAfter(next, n);
            for (int i = 0; i < n && !aborted; ++i)
                if (SearchMove(next[i], reached)) return true;
            // Or it comes back from under the cards above it on its foundation.
            if (!aborted && SearchBuried(twin, m.from, reached, kAlone)) return true;
            UndoTo(mark);
            return false;
        } else if (m.link == kBackUsed) {
            return SearchBack(m, reached, 0);
        }
        const int below = RankOf(talon[m.from]) - 1;
        const bool red = RedOf(talon[m.from]);
        Apply(m, false);
        ApplyAutos();
        n = GenerateOntoCard(m.to, below, red, next);
        LinkTalonCards(next, n);
        for (int i = 0; i < n && !aborted; ++i)
            if (SearchMove(next[i], reached)) return true;
        UndoTo(mark);
        return false;
    }

    // Drawing one with any number of recycles, a talon card that goes down as the move a partial
    // run or a talon card waits for (the other card of the run's rank and colour onto the card it
    // uncovered, or a card onto the talon card) goes down together with a card onto it too while
    // neither card that could go there lies on a foundation (see SearchLinked).
    void LinkTalonCards(Move* moves, int n) const {
        if (options.drawCount != 1 || options.maxRecycles >= 0) return;
        for (int i = 0; i < n; ++i)
            if (moves[i].kind == kTalonTab && OntoCardsFree(talon[moves[i].from])) moves[i].link = kCardFollows;
    }

    // Whether neither card that could go onto card c lies on a foundation.
    bool OntoCardsFree(int c) const {
        const int rank = RankOf(c) - 1;
        if (rank < 0) return false;
        const int suit = RedOf(c) ? 2 : 0; // the first suit of the other colour
        return found[suit] <= rank && found[suit + 1] <= rank;
    }

    // Card c back from its foundation onto pile `to` from under the cards above it there: those
    // come back first, the top one first, each onto a pile it fits other than `to` (a King into an
    // empty one), where each is of use to the next one coming back. The move waiting for c (see
    // above) cannot wait for them as well, nor they for it, so they come in between; c's own move
    // has the given link.
    bool SearchBuried(int c, int to, int32_t& reached, uint8_t link) {
        const int suit = SuitOf(c);
        if (RankOf(c) == 0 || found[suit] <= RankOf(c) + 1) return false; // not home, or its top
        const int top = suit * 13 + found[suit] - 1;
        if (SafeHome(top)) return false; // it would go straight home again
        const size_t mark = path.size();
        int firstEmpty = -1;
        for (int p = 0; p < 7 && firstEmpty < 0; ++p)
            if (piles[p].len == 0) firstEmpty = p;
        for (int q = 0; q < 7 && !aborted; ++q) {
            if (q == to || !(piles[q].len > 0 ? Fits(top, q) : RankOf(top) == 12 && q == firstEmpty)) continue;
            Apply(Move{kFoundTab, static_cast<uint8_t>(suit), static_cast<uint8_t>(q), 0, 10}, false);
            ApplyAutos();
            if (found[suit] == RankOf(c) + 1) {
                if (Fits(c, to) && !SafeHome(c) &&
                    SearchMove(Move{kFoundTab, static_cast<uint8_t>(suit), static_cast<uint8_t>(to), 0, 10, link},
                               reached))
                    return true;
            } else if (SearchBuried(c, to, reached, link)) {
                return true;
            }
            UndoTo(mark);
        }
        return false;
    }

    // The moves of Generate() (in its order) that put a card of rank `rank` and not of colour
    // `red` onto pile `to`: of the two such cards, each from where it lies. Found directly rather
    // than by generating every move and keeping these, which costs several times as much.
    int GenerateOntoCard(int to, int rank, bool red, Move* moves) {
        if (rank < 0) return 0; // nothing goes onto an Ace
        if (noise > 0) {        // Generate's spread of the priorities is not repeated here
            Move all[kMaxMoves];
            const int count = Generate(all);
            int n = 0;
            for (int i = 0; i < count; ++i) {
                if (all[i].to != to) continue;
                const int c = CardToTableau(all[i]);
                if (c >= 0 && RankOf(c) == rank && RedOf(c) != red) moves[n++] = all[i];
            }
            return n;
        }
        const Pile& dst = piles[to];
        if (dst.len == 0) return 0; // only a King goes there
        const int suits[2] = {red ? 2 : 0, red ? 3 : 1};
        // Generate's order: talon moves (the waste top, the draws forward, then those after a
        // recycle), then tableau moves by source pile, then foundation cards; then the stable sort
        // by priority below.
        int n = 0;
        int talonOrder[2] = {0, 0};
        int talonMoves = 0;
        for (const int suit : suits) {
            const uint8_t c = static_cast<uint8_t>(suit * 13 + rank);
            if (!Fits(c, to)) continue;
            const int pos = TalonPosition(c);
            if (pos < 0) continue;
            uint8_t recycled = 0;
            if (!TalonReach(pos, recycled)) continue;
            const int draws = recycled ? DrawsBetween(w, tlen) + DrawsBetween(0, pos + 1) : DrawsBetween(w, pos + 1);
            const int order = pos == w - 1 ? -1 : recycled ? 100 + pos : pos;
            const Move move{kTalonTab, static_cast<uint8_t>(pos), static_cast<uint8_t>(to), recycled,
                            static_cast<int16_t>(-draws - (recycled ? 12 : 0) + 60)};
            if (talonMoves == 1 && order < talonOrder[0]) {
                moves[1] = moves[0];
                moves[0] = move;
            } else {
                moves[talonMoves] = move;
            }
            talonOrder[talonMoves++] = order;
        }
        n = talonMoves;
        const int tableauStart = n;
        for (const int suit : suits) {
            const uint8_t c = static_cast<uint8_t>(suit * 13 + rank);
            if ((talonMask >> c & 1) != 0 || found[suit] > rank || !Fits(c, to)) continue;
            for (int p = 0; p < 7; ++p) {
                const Pile& src = piles[p];
                if (src.len == 0) continue;
                // Where a card of this rank would lie in the pile's face-up run.
                const int j = src.down + RankOf(src.cards[src.down]) - rank;
                if (j < src.down || j >= src.len || src.cards[j] != c) continue;
                if (p == to) break;
                Move move{kTabTab, static_cast<uint8_t>(p), static_cast<uint8_t>(to), static_cast<uint8_t>(j), 0};
                bool kingWaiting = false;
                if (j == src.down) {
                    if (src.down > 0) {
                        move.prio = static_cast<int16_t>(90 + src.down);
                    } else if (!proofMoves || (MovableCards(kingWaiting), kingWaiting)) {
                        move.prio = 45;
                    } else {
                        break;
                    }
                } else if (Playable(src.cards[j - 1])) {
                    move.prio = 40;
                } else if (proofMoves && (MovableCards(kingWaiting) >> Twin(c) & 1) != 0) {
                    move.prio = 5;
                    move.link = kTwinFollows;
                } else {
                    break;
                }
                // Two cards of one rank never lie in one pile's face-up run: order by pile.
                if (n > tableauStart && moves[n - 1].from > p) {
                    moves[n] = moves[n - 1];
                    moves[n - 1] = move;
                } else {
                    moves[n] = move;
                }
                ++n;
                break;
            }
        }
        for (const int suit : suits) {
            const uint8_t c = static_cast<uint8_t>(suit * 13 + rank);
            if (found[suit] == rank + 1 && found[suit] >= 2 && !SafeHome(c) && Fits(c, to))
                moves[n++] = Move{kFoundTab, static_cast<uint8_t>(suit),     static_cast<uint8_t>(to), 0,
                                  10,        proofMoves ? kBackUsed : kAlone};
        }
        SortByPriority(moves, n);
        return n;
    }

    // Cards back from their foundations, searched in blocks: a card comes back only to be of use
    // to a later move of its block, which is more cards coming back (the one under it on its
    // foundation, or one onto it) and then one move onto the last of them. `waiting` holds the
    // cards of the block that no later move has used yet.
    bool SearchBack(const Move& m, int32_t& reached, uint64_t waiting) {
        const size_t mark = path.size();
        const uint8_t card = static_cast<uint8_t>(m.from * 13 + found[m.from] - 1);
        const int8_t onto = TopOrBase(m.to);
        if (onto >= 0) waiting &= ~CardBit(onto);
        if (RankOf(card) < 12) waiting &= ~CardBit(card + 1);
        waiting |= CardBit(card);
        Apply(m, false);
        ApplyAutos();
        Move next[kMaxMoves];
        // With only this card waiting, a move onto it from the talon or the tableau may end the
        // block (cards from the foundations come as returns below).
        int n = 0;
        if (waiting == CardBit(card)) {
            n = GenerateOntoCard(m.to, RankOf(card) - 1, RedOf(card), next);
            n = static_cast<int>(
                std::remove_if(next, next + n, [](const Move& move) { return move.kind == kFoundTab; }) - next);
        }
        const int uses = n;
        PrefetchAfter(next, uses);
        n += ComingBack(next + n, kBackUsed);
        for (int i = 0; i < n && !aborted; ++i) {
            const Move& use = next[i];
            if (i < uses) {
                if (SearchMove(use, reached)) return true;
                continue;
            }
            // Two cards coming back of which the second uses nothing of the first give the
            // same position in either order: they are searched in one, by card.
            const int second = use.from * 13 + found[use.from] - 1;
            const bool usesCard = second + 1 == card || TopOrBase(use.to) == card;
            if ((usesCard || second > card) && SearchBack(use, reached, waiting)) return true;
        }
        UndoTo(mark);
        return false;
    }

    // Foundation tops back onto the tableau (not a card no other card can need any more).
    int ComingBack(Move* moves, uint8_t link) const {
        int n = 0;
        uint64_t onto = 0; // the cards that fit onto some pile top, found at the first card asking
        bool ontoKnown = false;
        for (int s = 0; s < 4; ++s) {
            if (found[s] < 2) continue;
            const int c = s * 13 + found[s] - 1;
            if (SafeHome(c)) continue;
            if (RankOf(c) == 12) { // onto no card, into the first empty pile
                for (int q = 0; q < 7; ++q)
                    if (piles[q].len == 0) {
                        moves[n++] = Move{kFoundTab, static_cast<uint8_t>(s), static_cast<uint8_t>(q), 0, 10, link};
                        break;
                    }
                continue;
            }
            if (!ontoKnown) {
                onto = CardsGoingOnto(TopsMask());
                ontoKnown = true;
            }
            if ((onto >> c & 1) == 0) continue;
            for (int q = 0; q < 7; ++q)
                if (piles[q].len > 0 && Fits(c, q))
                    moves[n++] = Move{kFoundTab, static_cast<uint8_t>(s), static_cast<uint8_t>(q), 0, 10, link};
        }
        return n;
    }

    // The proof's search leaves out two kinds of move alone that lead to a position reaching, and
    // reached from, the position another of the same moves leads to, at one move each way (they
    // win or lose together, as with the plays home): a card that can go home put onto the tableau
    // from the talon or as a pile's top (it could go home instead, and come back from there), and
    // a card or run put onto the higher card of a rank and colour (suits 1 and 3) while the lower
    // is a pile top too (it could go onto that one, and move across). The plays home would mostly
    // turn the first into the second right away, after the move's own search had begun.
    bool PlaysHomeAfter(int c) const { return proofMoves && Playable(c); }
    bool OntoTheHigherTwin(int q) const {
        if (!proofMoves) return false;
        const Pile& dst = piles[q];
        const int y = dst.cards[dst.len - 1];
        return SuitOf(y) % 2 == 1 && (topCards & CardBit(y - 13)) != 0;
    }

    // The card a move puts onto the tableau, or -1.
    int CardToTableau(const Move& m) const {
        switch (m.kind) {
        case kTabTab:
            return piles[m.from].cards[m.index];
        case kTalonTab:
            return talon[m.from];
        case kFoundTab:
            return m.from * 13 + found[m.from] - 1;
        default:
            return -1;
        }
    }

    // ---- polishing a win -----------------------------------------------------------------

    // A solution as the cards it moves: the card (the lowest of a moved run) and where it goes.
    // Played back by card, a list stays meaningful when moves are dropped or reordered, so small
    // edits of the best win can be tried by replaying them under the rules.
    static constexpr int8_t kOntoHome = -1;
    static constexpr int8_t kOntoEmpty = -2;
    struct CardMove {
        uint8_t card;
        int8_t onto; // a card, kOntoHome or kOntoEmpty
    };

    static std::vector<CardMove> CardMovesOf(const std::vector<Step>& steps) {
        std::vector<CardMove> moves;
        for (const Step& step : steps) {
            if (step.action != StepCode::Move) continue;
            const int c = step.idFrom - 1;
            int8_t onto = kOntoEmpty;
            if (step.idTo <= -101 && step.idTo >= -104) {
                onto = kOntoHome;
            } else if (step.idTo >= 1) {
                const int d = step.idTo - 1;
                // A tableau card lies on one of the other colour, a foundation card on its suit.
                onto = SuitOf(d) == SuitOf(c) ? kOntoHome : static_cast<int8_t>(d);
            }
            moves.push_back(CardMove{static_cast<uint8_t>(c), onto});
        }
        return moves;
    }

    // Plays one card move from the current position (automatic moves after it). A move already
    // made (the card is home, or already lies where it should go) changes nothing; false when the
    // move is not legal here.
    bool PlayCardMove(const CardMove& cm) {
        const int c = cm.card;
        const int suit = SuitOf(c);
        if (found[suit] > RankOf(c)) {
            if (cm.onto == kOntoHome) return true;
            if (found[suit] != RankOf(c) + 1 || RankOf(c) < 1) return false;
        }
        Move m{};
        int from = -1;
        int index = -1;
        if (found[suit] > RankOf(c)) {
            m.kind = kFoundTab;
            m.from = static_cast<uint8_t>(suit);
        } else {
            for (int p = 0; p < 7 && from < 0; ++p)
                for (int k = 0; k < piles[p].len; ++k)
                    if (piles[p].cards[k] == c) {
                        if (k < piles[p].down) return false;
                        from = p;
                        index = k;
                        break;
                    }
            if (from >= 0) {
                const Pile& src = piles[from];
                if (cm.onto == kOntoHome) {
                    if (index != src.len - 1 || !Playable(c)) return false;
                    m.kind = kTabFound;
                } else {
                    if (index > 0 && src.cards[index - 1] == cm.onto) return true;
                    if (index == 0 && cm.onto == kOntoEmpty) return true;
                    m.kind = kTabTab;
                    m.index = static_cast<uint8_t>(index);
                }
                m.from = static_cast<uint8_t>(from);
            } else {
                const int pos = TalonPosition(c);
                if (pos < 0 || !TalonReach(pos, m.index)) return false;
                m.from = static_cast<uint8_t>(pos);
                m.kind = cm.onto == kOntoHome ? kTalonFound : kTalonTab;
                if (cm.onto == kOntoHome && !Playable(c)) return false;
            }
        }
        if (cm.onto != kOntoHome) {
            int to = -1;
            for (int q = 0; q < 7 && to < 0; ++q) {
                if (q == from && m.kind == kTabTab) continue;
                const Pile& dst = piles[q];
                if (cm.onto == kOntoEmpty ? dst.len == 0 : dst.len > 0 && dst.cards[dst.len - 1] == cm.onto) to = q;
            }
            if (to < 0 || !Fits(c, to)) return false;
            m.to = static_cast<uint8_t>(to);
        }
        Apply(m, false);
        ApplyAutos();
        return true;
    }

    // Plays moves on from the current position; true when they win in fewer than `limit` steps
    // (Steps() is then the solution).
    bool PlayCardMoves(const CardMove* moves, size_t count, int limit) {
        for (size_t i = 0; i < count && foundTotal < 52; ++i)
            if (!PlayCardMove(moves[i]) || pathCost + StepsLeftAtLeast() >= limit) return false;
        return (foundTotal == 52 || FinishIfOpen()) && pathCost < limit;
    }

    // Small edits of the best win, each kept when its replay wins in fewer steps: a card's move
    // left out (a card moved twice goes to the second place directly), both moves of a card that
    // comes back, and a move made earlier or later (where the waste stands when a talon card is
    // played decides the draws it costs). Edits are tried from the end of the win backwards, so
    // each replays only from where it differs; repeats while an edit pays.
    void PolishBest() {
        std::vector<CardMove> best = CardMovesOf(bestSteps);
        std::vector<CardMove> tail;
        std::vector<size_t> marks; // path length after each move of the best win
        for (bool improved = true; improved;) {
            improved = false;
            Init(start);
            ApplyAutos();
            marks.assign(1, path.size());
            for (const CardMove& cm : best) {
                if (!PlayCardMove(cm)) return;
                marks.push_back(path.size());
            }
            const int limit = static_cast<int>(bestSteps.size());
            const size_t n = best.size();
            // Replays best[0..m) and then the tail; keeps it when it wins in fewer steps.
            auto tryTail = [&](size_t m) {
                UndoTo(marks[m]);
                if (!PlayCardMoves(tail.data(), tail.size(), limit)) return false;
                bestSteps = Steps();
                best = CardMovesOf(bestSteps);
                return true;
            };
            for (size_t m = n; m-- > 0 && !improved;) {
                if (best[m].onto != kOntoHome) {
                    tail.assign(best.begin() + static_cast<long>(m) + 1, best.end());
                    if ((improved = tryTail(m))) break;
                    for (size_t l = m + 1; l < n; ++l) {
                        if (best[l].card != best[m].card) continue;
                        tail.assign(best.begin() + static_cast<long>(m) + 1, best.end());
                        tail.erase(tail.begin() + static_cast<long>(l - m - 1));
                        improved = tryTail(m);
                        break;
                    }
                }
                for (size_t j = m + 1; j < n && !improved; ++j) {
                    // best[m] after best[j], and best[j] before best[m].
                    tail.assign(best.begin() + static_cast<long>(m) + 1, best.end());
                    tail.insert(tail.begin() + static_cast<long>(j - m), best[m]);
                    if ((improved = tryTail(m))) break;
                    tail.assign(best.begin() + static_cast<long>(m), best.end());
                    tail.erase(tail.begin() + static_cast<long>(j - m));
                    tail.insert(tail.begin(), best[j]);
                    improved = tryTail(m);
                }
            }
        }
    }

    // ---- re-solving windows of a win -----------------------------------------------------

    // A position along the best win as the window search aims at it: what each card lies on,
    // which cards lie face down, the first stock card and the recycles spent.
    static constexpr uint8_t kOnBase = 52;
    static constexpr uint8_t kAtHome = 53;
    static constexpr uint8_t kInTalon = 54;
    static constexpr int kFar = 1 << 14;
    struct WindowTarget {
        uint8_t support[52]; // the card under each card, kOnBase, kAtHome or kInTalon
        uint64_t faceDown;
        int8_t firstStock; // the first card still to be drawn, -1 for an empty stock
        uint8_t waste;
        uint8_t recycles;
    };

    WindowTarget TargetHere() const {
        WindowTarget t{};
        std::fill(std::begin(t.support), std::end(t.support), kAtHome);
        for (const Pile& pile : piles)
            for (int k = 0; k < pile.len; ++k) {
                t.support[pile.cards[k]] = k == 0 ? kOnBase : pile.cards[k - 1];
                if (k < pile.down) t.faceDown |= CardBit(pile.cards[k]);
            }
        for (int k = 0; k < tlen; ++k) t.support[talon[k]] = kInTalon;
        t.firstStock = w < tlen ? static_cast<int8_t>(talon[w]) : int8_t{-1};
        t.waste = w;
        t.recycles = recycles;
        return t;
    }

    // The position with the waste length in its key (the cost of the talon moves to come depends
    // on it), piles still interchangeable.
    uint64_t WindowKey() const { return PileSum() ^ talonHash ^ kZobrist.waste[w]; }

    // Steps any play from here to the target takes at least (0 only at the target itself, up to
    // the order of the piles), or kFar when it cannot be reached: every move changes what one card
    // lies on, so each card lying elsewhere moves at least once; each card face down here and face
    // up there turns; cards only leave the talon and face-down cards never come back; the stock's
    // cards are drawn in their order, so until the next recycle the draws must turn exactly the
    // cards before the target's first stock card, and a recycle first turns the rest of the stock,
    // then at least the target's waste again.
    int StepsToTarget(const WindowTarget& t) const {
        int steps = 0;
        for (const Pile& pile : piles) {
            uint8_t under = kOnBase;
            for (int k = 0; k < pile.len; ++k) {
                const uint8_t c = pile.cards[k];
                const bool down = (t.faceDown >> c & 1) != 0;
                if (k < pile.down) {
                    steps += !down;
                } else if (down) {
                    return kFar;
                }
                if (t.support[c] != under) {
                    if (t.support[c] == kInTalon) return kFar;
                    ++steps;
                }
                under = c;
            }
        }
        for (int k = 0; k < tlen; ++k) steps += t.support[talon[k]] != kInTalon;
        for (int s = 0; s < 4; ++s)
            for (int c = s * 13; c < s * 13 + found[s]; ++c) {
                if (t.support[c] == kInTalon) return kFar;
                steps += t.support[c] != kAtHome;
            }
        if (t.recycles < recycles) return kFar;
        if (t.recycles == recycles) {
            const int stop = t.firstStock < 0 ? tlen : TalonPosition(t.firstStock);
            if (stop < w) return kFar;
            return steps + DrawsBetween(w, stop);
        }
        return steps + DrawsBetween(w, tlen) + (t.recycles - recycles) + DrawsBetween(0, t.waste);
    }

    // A best-first search from the current position for the fewest steps to the target, or to a
    // win, below `bound` steps (a win counts the target's share of the best win after it fewer).
    // Prunes by StepsToTarget, which never overestimates, and keeps the fewest steps each
    // position was reached with, so within its move set and `cap` nodes it is exact. A position
    // near the target (kNearTarget cards or steps off) from which the rest of the win, `rest`,
    // replays to a shorter win counts as well. Returns the node reached (openNodes, 0 for none)
    // and in `won` whether it is a win.
    static constexpr int kNearTarget = 2;
    static constexpr int kNearReplays = 64; // per window
    uint32_t SearchWindow(const WindowTarget& target, int bound, const CardMove* rest, size_t restCount, int total,
                          uint64_t cap, bool& won) {
        won = false;
        const size_t rootMark = path.size();
        const int rootCost = pathCost;
        const int restSteps = total - rootCost - bound; // the best win's steps after the target
        const int h0 = StepsToTarget(target);
        if (h0 >= bound + kNearTarget) return 0;
        visited.Reset();
        openNodes.clear();
        chain.clear();
        chainMarks.clear();
        openNodes.push_back(OpenNode{0, Move{}, 0, static_cast<uint16_t>(h0)});
        using Entry = std::pair<uint64_t, uint32_t>; // (f, deeper first), node
        std::vector<Entry> heap;
        auto priority = [](int g, int h) {
            return (static_cast<uint64_t>(g + h) << 16) | static_cast<uint64_t>(0xffff - g);
        };
        heap.push_back({priority(0, h0), 0});
        uint32_t goal = 0;
        int best = bound; // steps to the target, or their equivalent for a win or a replayed rest
        int replays = 0;
        Move moves[kMaxMoves];
        for (uint64_t spent = 0; !heap.empty() && spent < cap;) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const uint32_t node = heap.back().second;
            heap.pop_back();
            if (openNodes[node].g + openNodes[node].h >= best + kNearTarget) continue;
            GoTo(node);
            const int n = Generate(moves);
            for (int i = 0; i < n; ++i) {
                ++spent;
                ++windowNodes;
                const size_t mark = path.size();
                Apply(moves[i], false);
                ApplyAutos();
                const int g = pathCost - rootCost;
                const bool win = foundTotal == 52;
                const int h = win ? 0 : StepsToTarget(target);
                int reached = kFar; // the equivalent steps to the target, when this counts as there
                if (win) {
                    reached = g - restSteps;
                } else if (h == 0) {
                    reached = g;
                } else if (h <= kNearTarget && g < best + kNearTarget && replays < kNearReplays) {
                    ++replays;
                    if (PlayCardMoves(rest, restCount, total)) reached = pathCost - rootCost - restSteps;
                    UndoTo(mark);
                }
                if (reached < best) {
                    best = reached;
                    openNodes.push_back(OpenNode{node, moves[i], static_cast<uint16_t>(g), 0});
                    goal = static_cast<uint32_t>(openNodes.size() - 1);
                    won = win;
                } else if (!win && h > 0 && g + h < best + kNearTarget &&
                           visited.Visit(WindowKey(), recycles, static_cast<unsigned>(g))) {
                    openNodes.push_back(OpenNode{node, moves[i], static_cast<uint16_t>(g), static_cast<uint16_t>(h)});
                    heap.push_back({priority(g, h), static_cast<uint32_t>(openNodes.size() - 1)});
                    std::push_heap(heap.begin(), heap.end(), std::greater<>());
                }
                UndoTo(mark);
            }
        }
        UndoTo(rootMark);
        chain.clear();
        chainMarks.clear();
        return goal;
    }

    // Re-solves windows of the best win: from the position after its i-th card move, the fewest
    // steps to the position after its j-th one (or to a win), and when that beats the win's own
    // steps between them, the win takes that road and plays its card moves from j on as before.
    // Windows grow from a few card moves to many, slid from the end of the win backwards, while
    // `budget` nodes last; after each change the win's positions are replayed again.
    uint64_t windowNodes = 0;
    static constexpr uint64_t kWindowCap = 100'000; // nodes of one window's search
    static constexpr uint64_t kFewerRecyclesNodes = 200'000;

    void ResolveWindows(uint64_t budget) {
        windowNodes = 0;
        std::vector<size_t> marks;
        std::vector<int> costs;
        std::vector<WindowTarget> targets;
        static constexpr size_t kLengths[] = {4, 8, 16, 32, 64};
        for (size_t lengthAt = 0; lengthAt < std::size(kLengths) && windowNodes < budget;) {
            const size_t length = kLengths[lengthAt];
            std::vector<CardMove> best = CardMovesOf(bestSteps);
            Init(start);
            ApplyAutos();
            marks.assign(1, path.size());
            costs.assign(1, pathCost);
            targets.assign(1, TargetHere());
            for (const CardMove& cm : best) {
                if (!PlayCardMove(cm)) return;
                marks.push_back(path.size());
                costs.push_back(pathCost);
                targets.push_back(TargetHere());
            }
            const size_t n = best.size();
            const int total = costs[n];
            bool changed = false;
            for (size_t i = n; i-- > 0 && !changed && windowNodes < budget;) {
                const size_t j = std::min(n, i + length);
                // A window that reaches the end was tried at a shorter length already.
                if (lengthAt > 0 && i + kLengths[lengthAt - 1] >= n) continue;
                UndoTo(marks[i]);
                bool won = false;
                const uint32_t goal = SearchWindow(targets[j], costs[j] - costs[i], best.data() + j, n - j, total,
                                                   std::min(budget - windowNodes, kWindowCap), won);
                if (goal == 0) continue;
                GoTo(goal);
                chain.clear();
                chainMarks.clear();
                if (won ? pathCost < total : PlayCardMoves(best.data() + j, n - j, total)) {
                    bestSteps = Steps();
                    changed = true;
                }
            }
            if (!changed) ++lengthAt;
        }
    }

    // A win with fewer recycles than the best one is often shorter by far (each recycle draws
    // the stock again), but a shortening bounded by a first win with many recycles rarely finds
    // it. So the fast search looks for a first win with the fewest recycles it finds within
    // `searchNodes`, the edits and the window search shorten it, and it replaces the best win
    // when it ends shorter.
    void TryFewerRecycles(uint64_t searchNodes, uint64_t budget) {
        const int have = CountSteps(bestSteps).recycles;
        if (have < 2) return; // a win with one recycle less is nearly always found by the shortening
        const SolverOptions kept = options;
        std::vector<Step> best = bestSteps;
        bool found = false;
        for (int limit = 0; limit < have && !found; ++limit) {
            options.maxRecycles = limit;
            proofMoves = false;
            phaseNodeLimit = nodes + searchNodes;
            phaseDeadline = deadline;
            bool exhausted = false;
            found = RunPhase(exhausted);
        }
        noise = 0;
        attemptLimit = 0;
        if (found) {
            bestSteps = Steps();
            PolishBest();
            ResolveWindows(budget);
            nodes += windowNodes;
            PolishBest();
            if (bestSteps.size() >= best.size()) bestSteps = std::move(best);
        }
        options = kept;
    }

    // ---- shorter solutions ---------------------------------------------------------------

    // A weighted best-first search over positions for a win in fewer steps than bestSteps: open
    // positions are taken in the order of steps taken plus a weight times the fewest steps
    // any win still needs, so it goes deep like a greedy search while steps already spent keep
    // pulling it back to shorter lines. A position keeps only its parent and the move from there;
    // the search walks the applied moves to the next position from the deepest common ancestor.
    struct OpenNode {
        uint32_t parent;
        Move move; // applied at the parent's position, automatic moves after it
        uint16_t g;
        uint16_t h;
    };
    std::vector<OpenNode> openNodes;
    std::vector<uint32_t> chain;    // open nodes applied now, from the start
    std::vector<size_t> chainMarks; // path length before each of them
    std::vector<uint32_t> target;

    void GoTo(uint32_t node) {
        target.clear();
        for (uint32_t k = node; k != 0; k = openNodes[k].parent) target.push_back(k);
        std::reverse(target.begin(), target.end());
        size_t common = 0;
        while (common < chain.size() && common < target.size() && chain[common] == target[common]) ++common;
        if (common < chain.size()) {
            UndoTo(chainMarks[common]);
            chain.resize(common);
            chainMarks.resize(common);
        }
        for (size_t k = common; k < target.size(); ++k) {
            chainMarks.push_back(path.size());
            chain.push_back(target[k]);
            Apply(openNodes[target[k]].move, false);
            ApplyAutos();
        }
    }

    // `weight` in percent; `fitted`: steered by StepsLeftFitted10 rather than the guess; weight 0:
    // by StepsLeftAtLeast alone, an A* search. True when no open position is left below the best
    // win: every position the moves reach with steps taken plus the sure bound below it has been
    // searched, so no shorter win exists within the moves and the recycle limit. In the A* order
    // that holds as soon as the lowest sum still open reaches the best win.
    bool ShortenBestFirst(uint64_t budget, int weight, bool fitted) {
        Init(start);
        visited.Reset();
        ApplyAutos();
        openNodes.clear();
        chain.clear();
        chainMarks.clear();
        openNodes.push_back(
            OpenNode{0, Move{}, static_cast<uint16_t>(pathCost), static_cast<uint16_t>(StepsLeftAtLeast())});
        // Min-heap of (priority, -g, node): among equal priorities the deeper position first.
        using Entry = std::pair<uint64_t, uint32_t>;
        std::vector<Entry> heap;
        auto priority = [&](int g, int atLeast) {
            const int tenths = weight == 0 ? 10 * atLeast
                               : fitted    ? StepsLeftFitted10(atLeast)
                                           : 10 * (atLeast + StepsLeftGuess());
            const int percent = weight == 0 ? 100 : weight;
            return (static_cast<uint64_t>(1000 * g + percent * tenths) << 16) | static_cast<uint64_t>(0xffff - g);
        };
        heap.push_back({priority(openNodes[0].g, openNodes[0].h), 0});
        const uint64_t stop = nodes + budget;
        Move moves[kMaxMoves];
        while (!heap.empty() && nodes < stop) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            uint32_t node = heap.back().second;
            heap.pop_back();
            if (openNodes[node].g + openNodes[node].h >= static_cast<int>(bestSteps.size())) {
                if (weight == 0) heap.clear(); // every sum still open is as high
                continue;
            }
            GoTo(node);
            int n = Generate(moves);
            for (int i = 0; i < n; ++i) {
                ++nodes;
                const size_t mark = path.size();
                Apply(moves[i], false);
                ApplyAutos();
                if (foundTotal == 52 || FinishIfOpen()) {
                    if (pathCost < static_cast<int>(bestSteps.size())) bestSteps = Steps();
                } else {
                    int h = StepsLeftAtLeast();
                    // The table tells up to six recycles apart; for a proof, positions with more
                    // are each kept under their own count.
                    const uint64_t key = weight == 0 && recycles + 1 >= static_cast<int>(VisitedTable::kUnknown)
                                             ? Key() ^ (0x9E3779B97F4A7C15ull * (recycles + 1u))
                                             : Key();
                    if (pathCost + h < static_cast<int>(bestSteps.size()) &&
                        visited.Visit(key, recycles, static_cast<unsigned>(pathCost))) {
                        openNodes.push_back(
                            OpenNode{node, moves[i], static_cast<uint16_t>(pathCost), static_cast<uint16_t>(h)});
                        heap.push_back({priority(pathCost, h), static_cast<uint32_t>(openNodes.size() - 1)});
                        std::push_heap(heap.begin(), heap.end(), std::greater<>());
                    }
                }
                UndoTo(mark);
            }
        }
        std::vector<OpenNode>().swap(openNodes);
        return heap.empty();
    }

    // ---- output --------------------------------------------------------------------------

    void EmitDraws(std::vector<Step>& steps, int from, int to, int length) const {
        // Turns cards from position `from` until position `to` - 1 is the waste top.
        while (from < to) {
            int k = std::min(options.drawCount, length - from);
            StepCode code = k == 3   ? StepCode::ShiftDeckThird
                            : k == 2 ? StepCode::ShiftDeckTwice
                                     : StepCode::ShiftDeckOnece;
            steps.push_back(Step{code, -1, -1});
            from += k;
        }
    }

    std::vector<Step> Steps() const {
        std::vector<Step> steps;
        for (const Applied& a : path) {
            const Move& m = a.move;
            int destId;
            if (m.kind == kTabFound || m.kind == kTalonFound) {
                destId = a.destCard < 0 ? FoundationBase(SuitOf(a.card)) : a.destCard + 1;
            } else {
                destId = a.destCard < 0 ? TableauBase(m.to) : a.destCard + 1;
            }
            if (m.kind == kTalonFound || m.kind == kTalonTab) {
                if (m.index) {
                    EmitDraws(steps, a.prevW, a.prevTlen, a.prevTlen);
                    steps.push_back(Step{StepCode::ReverseDeck, -1, -1});
                    EmitDraws(steps, 0, m.from + 1, a.prevTlen);
                } else if (m.from + 1 > a.prevW) {
                    EmitDraws(steps, a.prevW, m.from + 1, a.prevTlen);
                }
            }
            // The face-down card turns while still covered, directly before the move.
            if (a.flipped) steps.push_back(Step{StepCode::TurnCard, a.flipCard + 1, -1});
            steps.push_back(Step{StepCode::Move, a.card + 1, destId});
        }
        return steps;
    }

    // ---- rollouts along the best win -----------------------------------------------------

    // The current position as one given from outside (the recycles spent are not part of it).
    Position PositionHere() const {
        Position here;
        for (int p = 0; p < 7; ++p) {
            for (int k = 0; k < piles[p].len; ++k) here.piles[p].push_back(piles[p].cards[k] + 1);
            here.faceDown[p] = piles[p].down;
        }
        for (int s = 0; s < 4; ++s) here.foundation[s] = found[s];
        for (int k = 0; k < tlen; ++k) here.talon.push_back(talon[k] + 1);
        here.waste = w;
        return here;
    }

    // Plays the first `count` card moves of `moves` from the start; false when one is not legal.
    bool ReplayFromStart(const std::vector<CardMove>& moves, size_t count) {
        Init(start);
        ApplyAutos();
        for (size_t k = 0; k < count; ++k)
            if (!PlayCardMove(moves[k])) return false;
        return true;
    }

    // A whole win through the current position in fewer than `limit` steps, the steps taken so far
    // included, or nothing: a greedy shortening search of `budget` nodes completes it, run with
    // this position as its start and the recycles left. The current position is gone afterwards.
    static constexpr int kRolloutWeight = 200;
    std::vector<Step> CompleteFromHere(int limit, uint64_t budget) {
        if (foundTotal == 52 || FinishIfOpen()) {
            if (pathCost < limit) return Steps();
            return {};
        }
        if (pathCost + StepsLeftAtLeast() >= limit) return {};
        std::vector<Step> win = Steps();
        Position kept = std::move(start);
        const SolverOptions keptOptions = options;
        std::vector<Step> keptBest = std::move(bestSteps);
        start = PositionHere();
        options.maxRecycles -= recycles;
        const size_t bound = static_cast<size_t>(limit - pathCost);
        bestSteps.assign(bound, Step{}); // a stand-in: only its length bounds the search
        ShortenBestFirst(budget, kRolloutWeight, false);
        if (bestSteps.size() < bound) {
            win.insert(win.end(), bestSteps.begin(), bestSteps.end());
        } else {
            win.clear();
        }
        start = std::move(kept);
        options = keptOptions;
        bestSteps = std::move(keptBest);
        return win;
    }

    // A fortified rollout along the best win: at each of its first kRolloutPositions positions
    // (where the choices that make a win long are made; the bound the shortening prunes by sees
    // little of them), every move of the shortening's move set, the win's own next one included,
    // is judged by a whole win through it, completed by a short search (kRolloutMoveNodes). One
    // shorter than the best win becomes the best, and the walk goes on one move along the best
    // win as it then stands, so the best never gets longer nor recycles more. Stops when `budget`
    // nodes are spent.
    static constexpr int kRolloutPositions = 16;
    static constexpr uint64_t kRolloutMoveNodes = 10'000;
    void RolloutBest(uint64_t budget) {
        const uint64_t stop = nodes + budget;
        std::vector<CardMove> best = CardMovesOf(bestSteps);
        Move moves[kMaxMoves];
        int positions = 0;
        for (size_t at = 0; at < best.size() && nodes < stop && positions < kRolloutPositions; ++at) {
            if (!ReplayFromStart(best, at)) return;
            // Only where the win's own move changes the position (automatic ones are made already).
            const size_t here = path.size();
            if (!PlayCardMove(best[at])) return;
            if (path.size() == here) continue;
            UndoTo(here);
            ++positions;
            const int n = Generate(moves);
            size_t next = 0; // card moves of the new best win up to the position after its move here
            for (int i = 0; i < n && nodes < stop; ++i) {
                if (i > 0 && !ReplayFromStart(best, at)) return;
                Apply(moves[i], false);
                ApplyAutos();
                // Each applied move is one card move of the win, automatic ones included.
                const size_t there = path.size();
                std::vector<Step> win =
                    CompleteFromHere(static_cast<int>(bestSteps.size()), std::min(kRolloutMoveNodes, stop - nodes));
                if (!win.empty()) {
                    bestSteps = std::move(win);
                    next = there;
                }
            }
            if (next > 0) {
                best = CardMovesOf(bestSteps);
                at = next - 1;
            }
        }
    }
};

Position DealtPosition(const Deal& deal) {
    Position position;
    int index = 0;
    for (int p = 0; p < 7; ++p) {
        for (int k = 0; k <= p; ++k) position.piles[p].push_back(deal.ids[index++]);
        position.faceDown[p] = p;
    }
    position.talon.assign(deal.ids.begin() + index, deal.ids.end());
    return position;
}

bool IsValidPosition(const Position& position) {
    bool seen[53] = {};
    int count = 0;
    auto take = [&](int id) {
        if (id < 1 || id > 52 || seen[id]) return false;
        seen[id] = true;
        ++count;
        return true;
    };
    for (int suit = 0; suit < 4; ++suit) {
        if (position.foundation[suit] < 0 || position.foundation[suit] > 13) return false;
        for (int rank = 1; rank <= position.foundation[suit]; ++rank)
            if (!take(CardId(rank, suit))) return false;
    }
    for (int p = 0; p < 7; ++p) {
        const std::vector<int>& pile = position.piles[p];
        // A run of thirteen can come to lie on the face-down cards.
        if (position.faceDown[p] < 0 || position.faceDown[p] > kMaxPile - 13 ||
            (pile.empty() ? position.faceDown[p] != 0 : position.faceDown[p] >= static_cast<int>(pile.size())))
            return false;
        for (int id : pile)
            if (!take(id)) return false;
        // The face-up cards form a run: each a rank below the one it lies on, of the other colour.
        for (size_t k = static_cast<size_t>(position.faceDown[p]) + 1; k < pile.size(); ++k)
            if (CardRank(pile[k]) + 1 != CardRank(pile[k - 1]) || CardIsRed(pile[k]) == CardIsRed(pile[k - 1]))
                return false;
    }
    if (position.talon.size() > static_cast<size_t>(kStockCards) || position.waste < 0 ||
        position.waste > static_cast<int>(position.talon.size()))
        return false;
    for (int id : position.talon)
        if (!take(id)) return false;
    return count == 52;
}

// From a waste of w cards the draws reach the cards a recycle reaches (every drawCount-th from the
// start, and the last), and, when w is off that alignment, positions w - 1, w - 1 + drawCount, ...
// short of the last. So one waste reaches more than another exactly when the other is aligned
// and it is not, or both lie off the alignment alike and it is the shorter.
bool WasteReachesMore(int drawCount, int length, int other, int waste) {
    auto aligned = [&](int w) { return w % drawCount == 0 || w >= length; };
    if (drawCount < 2 || other < 0 || waste < 0 || aligned(other)) return false;
    return aligned(waste) || (other % drawCount == waste % drawCount && other < waste);
}

namespace {

// A valid position in the solver's own layout, for the checks that need no search.
TalonView PositionView(const Position& position, int drawCount, bool recycleAllowed, Pile* piles, uint8_t* found,
                       uint8_t* talon) {
    for (int p = 0; p < 7; ++p) {
        piles[p].len = static_cast<uint8_t>(position.piles[p].size());
        piles[p].down = static_cast<uint8_t>(position.faceDown[p]);
        for (size_t k = 0; k < position.piles[p].size(); ++k)
            piles[p].cards[k] = static_cast<uint8_t>(position.piles[p][k] - 1);
    }
    for (int s = 0; s < 4; ++s) found[s] = static_cast<uint8_t>(position.foundation[s]);
    for (size_t k = 0; k < position.talon.size(); ++k) talon[k] = static_cast<uint8_t>(position.talon[k] - 1);
    return TalonView{talon, static_cast<int>(position.talon.size()), position.waste, drawCount, recycleAllowed};
}

} // namespace

bool IsDeadEnd(const Position& position, int drawCount, bool recycleAllowed) {
    if (!IsValidPosition(position)) return false;
    Pile piles[7];
    uint8_t found[4];
    uint8_t talon[kStockCards];
    return NoCardCanLeave(piles, found, PositionView(position, drawCount, recycleAllowed, piles, found, talon));
}

int StepsLeftAtLeast(const Position& position, int drawCount, bool recycleAllowed) {
    if (!IsValidPosition(position)) return -1;
    Pile piles[7];
    uint8_t found[4];
    uint8_t talon[kStockCards];
    const TalonView view = PositionView(position, drawCount, recycleAllowed, piles, found, talon);
    return WinStepsAtLeast(piles, found, view);
}

Solver::Solver(SolverOptions options) : _options(options), _impl(std::make_unique<Impl>(options)) {}
Solver::~Solver() = default;

// A depth-first search that took a wrong turn early can spend its whole budget below it, so the
// search restarts with node limits in the Luby sequence (many short attempts, now and then a long
// one) and shuffled priorities among near-equal moves; the first attempt follows the priorities
// exactly. Positions an attempt searched to the end stay known as lost; the ones it was cut off in
// are searched again. An attempt that ends without hitting its limit has searched every position.
// The proof's search is one attempt: its wins are few (the fast search finds nearly all), and a
// restart would forget every position still open in it and search them again.
// True when won; `exhausted` tells a search that ran out of positions from one out of budget.
bool Solver::Impl::RunPhase(bool& exhausted, bool resume) {
    if (!resume) {
        visited.Reset();
        ForgetOpen();
        depthCut = false;
        noiseState = 0x243F6A8885A308D3ull;
        nextAttempt = 0;
    }
    stopAll = false;
    exhausted = false;
    for (int attempt = nextAttempt;; ++attempt) {
        nextAttempt = attempt + 1;
        Init(start);
        aborted = false;
        attemptStart = nodes;
        attemptLimit = proofMoves ? 0 : kRestartUnitNodes * Luby(static_cast<uint64_t>(attempt) + 1);
        noise = attempt == 0 ? 0 : kRestartNoise[static_cast<size_t>(attempt) % kRestartNoise.size()];
        int32_t low = 0;
        const bool won = Search(low);
        // Open positions left (a win, a cut budget or a cut path) are not known to be lost.
        ForgetOpen();
        if (won) return true;
        if (!aborted) {
            exhausted = !depthCut;
            return false;
        }
        if (stopAll) return false;
        // Paused between two restarts, so that resuming goes on exactly as without the pause.
        if (pauseAfter > 0 && ThreadSeconds() >= pauseAfter) return false;
    }
}

SolveResult Solver::Solve(const Deal& deal) {
    _impl->start = DealtPosition(deal);
    return _impl->Solve(_options);
}

SolveResult Solver::Solve(const Position& position) {
    if (!IsValidPosition(position)) {
        SolveResult result;
        result.status = SolveStatus::InvalidPosition;
        return result;
    }
    _impl->start = position;
    return _impl->Solve(_options);
}

std::vector<Step> Solver::DrawingOneWinOf(const Position& position, const std::vector<Step>& drawingThreeWin) {
    if (!IsValidPosition(position)) return {};
    Impl one(SolverOptions{1, -1, 0, 0});
    one.start = position;
    return one.PlayDrawingThreeWin(drawingThreeWin) ? one.Steps() : std::vector<Step>{};
}

SolveResult Solver::Impl::Solve(const SolverOptions& given) {
    const double begin = ThreadSeconds();
    Impl& s = *this;
    s.options = given;
    s.nodes = 0;
    s.deadEnds = 0;
    s.hasDeadline = given.timeLimitSeconds > 0;
    if (s.hasDeadline) s.deadline = begin + given.timeLimitSeconds;
    SolveResult result;
    // First the fast search, which moves a partial run only when that frees a card for its
    // foundation: it finds most wins within a few thousand nodes, but running out of positions
    // proves nothing, since a pruned move may be the only road to a win. It gets a whole node
    // budget (libraries, which only want wins) or a tenth of a time budget (deciding deals): the
    // deals it has not won by then are mostly lost, and the search with every move, whose end is
    // a proof, finds the wins it would have found later as well.
    if (given.deadEnds && s.StartIsDeadEnd()) {
        result.status = SolveStatus::Unsolvable;
        result.deadAtStart = true;
        result.seconds = ThreadSeconds() - begin;
        return result;
    }
    // Drawing more with a time budget (deciding deals), the fast search first gets a hundredth of
    // it (most wins come within it; it pauses at the next restart), then a search drawing one (a relaxation, see LostDrawingOne)
    // takes what is left until it wins or proves the deal lost, then the fast search the rest of
    // its tenth, and then the proof's search, which puts each new position to the search drawing
    // one (VerdictDrawingOne), starting from the positions it proved lost, and leaves those it
    // proves lost drawing one as lost. A deal lost drawing one so spends little on the fast search.
    const bool deciding = given.drawCount > 1 && given.nodeLimit == 0 && s.hasDeadline;
    const bool oneFirst = deciding && given.drawingOneFirst;
    // Drawing one with any number of recycles and a time budget, the fast search pauses after the
    // same hundredth for a look of the fast search drawing three (WonDrawingThree), then goes on.
    const bool threeLook =
        given.drawCount == 1 && given.maxRecycles < 0 && given.nodeLimit == 0 && s.hasDeadline && given.fastSearch;
    s.proofMoves = false;
    s.phaseNodeLimit = given.nodeLimit;
    s.phaseDeadline = begin + (s.deadline - begin) / kFastShare;
    s.pauseAfter = oneFirst || threeLook ? begin + (s.deadline - begin) / kFirstFastShare : 0;
    bool exhausted = false;
    bool solved = given.fastSearch && s.RunPhase(exhausted);
    s.pauseAfter = 0;
    // Read only when the fast search goes on later: each read of the thread's clock is a system
    // call of about a microsecond, where a typical first win takes a hundred.
    const double fastUsed = solved ? 0 : ThreadSeconds() - begin;
    if (threeLook && !solved && !exhausted && ThreadSeconds() < s.phaseDeadline) {
        solved = s.WonDrawingThree(kLookDrawingThreeNodes);
        result.wonDrawingThree = solved;
        if (!solved && ThreadSeconds() < s.phaseDeadline) solved = s.RunPhase(exhausted, true);
    }
    const bool askDrawingOne = deciding && !solved;
    if (askDrawingOne && !given.drawingOneFirst) s.FreshDrawingOne();
    if (askDrawingOne && given.drawingOneFirst && s.LostDrawingOne(s.deadline)) {
        result.status = SolveStatus::Unsolvable;
        result.lostDrawingOne = true;
        s.visited.Reset();
        s.drawingOne->visited.Reset();
        result.nodes = s.nodes;
        result.deadEnds = s.deadEnds;
        result.seconds = ThreadSeconds() - begin;
        return result;
    }
    if (oneFirst && given.fastSearch && !solved && !exhausted && ThreadSeconds() < s.deadline) {
        s.phaseDeadline = std::min(s.deadline, ThreadSeconds() + given.timeLimitSeconds / kFastShare - fastUsed);
        solved = s.RunPhase(exhausted, true);
    }
    result.fastSearchExhausted = given.fastSearch && !solved && exhausted;
    if (!solved && (given.nodeLimit == 0 || s.nodes < given.nodeLimit) &&
        (!s.hasDeadline || ThreadSeconds() < s.deadline)) {
        s.proofMoves = true;
        s.phaseNodeLimit = given.nodeLimit;
        s.phaseDeadline = s.deadline;
        s.askDrawingOne = askDrawingOne;
        s.askCuts = 0;
        s.grownWon = s.grownLost = 0;
        s.lostByOne = 0;
        const uint64_t askedBefore = askDrawingOne ? s.drawingOne->nodes : 0;
        solved = s.RunPhase(exhausted);
        if (askDrawingOne) {
            s.nodes += s.drawingOne->nodes - askedBefore;
            result.lostDrawingOnePositions = s.lostByOne;
        }
        s.askDrawingOne = false;
        s.proofMoves = false;
    } else {
        exhausted = false;
    }
    if (solved) {
        result.status = SolveStatus::Solved;
        result.steps = s.Steps();
        result.recycles = CountSteps(result.steps).recycles;
        result.firstSteps = static_cast<int>(result.steps.size());
        result.firstSeconds = ThreadSeconds() - begin;
        if (given.shortenNodes > 0) {
            s.options.maxRecycles = result.recycles;
            s.bestSteps = result.steps;
            s.noise = 0;
            s.attemptLimit = 0;
            // Each pass prunes by the best win so far: a greedier one finds a good bound fast, a
            // more careful one searches below it, and one steered by the fitted estimate (which
            // ends in other wins) takes the rest.
            const uint64_t budget = given.shortenNodes;
            s.ShortenBestFirst(budget * 13 / 100, 200, false);
            s.ShortenBestFirst(budget * 40 / 100, 150, false);
            s.ShortenBestFirst(budget - budget * 53 / 100, 100, true);
            s.PolishBest();
            // The passes end mostly in the shortest win their moves allow, where nothing after them
            // can shorten it: an A* search by the sure bound alone proves that when it ends within
            // its budget (and finds the shortest itself when they did not), and then the post-passes
            // are left out.
            const size_t passed = s.bestSteps.size();
            result.shortest = given.exactNodes > 0 && s.ShortenBestFirst(given.exactNodes, 0, false);
            if (s.bestSteps.size() < passed) s.PolishBest();
            const uint64_t windowBudget =
                given.windowNodes >= 0 ? static_cast<uint64_t>(given.windowNodes) : given.shortenNodes / 4;
            if (windowBudget > 0 && !result.shortest) {
                const size_t polished = s.bestSteps.size();
                // The shortened win is seldom far from the best its stretches allow; the first win
                // with fewer recycles is, and gets the whole budget.
                s.ResolveWindows(windowBudget / 4);
                s.nodes += s.windowNodes;
                if (s.bestSteps.size() < polished) s.PolishBest();
                s.TryFewerRecycles(kFewerRecyclesNodes, windowBudget);
            }
            const uint64_t rolloutBudget =
                given.rolloutNodes >= 0 ? static_cast<uint64_t>(given.rolloutNodes) : given.shortenNodes;
            if (rolloutBudget > 0 && !result.shortest) {
                s.options.maxRecycles = CountSteps(s.bestSteps).recycles;
                s.RolloutBest(rolloutBudget);
            }
            s.options = given;
            result.steps = std::move(s.bestSteps);
            result.recycles = CountSteps(result.steps).recycles;
        }
    } else {
        result.status = exhausted ? SolveStatus::Unsolvable : SolveStatus::OutOfBudget;
    }
    // Hand back what a long search grew, so that the next deal does not pay for it (unless the
    // caller asks for its lost positions).
    if (!s.keepTable) s.visited.Reset();
    if (askDrawingOne) {
        s.drawingOne->visited.Reset();
        s.drawingOne->known.Reset();
    }
    result.nodes = s.nodes;
    result.deadEnds = s.deadEnds;
    result.seconds = ThreadSeconds() - begin;
    return result;
}

SolveResult SolveFewestRecycles(Solver& solver, const Deal& deal, int maxRecycles) {
    const SolverOptions options = solver.Options();
    SolveResult total;
    for (int recycles = 0; recycles <= maxRecycles; ++recycles) {
        SolverOptions attempt = options;
        attempt.maxRecycles = recycles;
        // Fewer recycles rarely need long searches; the last attempt gets the full budget.
        if (recycles < maxRecycles && options.nodeLimit != 0)
            attempt.nodeLimit = std::max<uint64_t>(options.nodeLimit / 4, 1);
        solver.SetOptions(attempt);
        SolveResult result = solver.Solve(deal);
        total.nodes += result.nodes;
        total.seconds += result.seconds;
        if (result.status == SolveStatus::Solved) {
            result.firstSeconds += total.seconds - result.seconds;
            result.nodes = total.nodes;
            result.seconds = total.seconds;
            total = std::move(result);
            break;
        }
        total.status = result.status;
    }
    solver.SetOptions(options);
    return total;
}

SolveResult SolvePreferFewRecycles(const Deal& deal, int drawCount, uint64_t nodeLimit, int preferredRecycles,
                                   uint64_t shortenNodes) {
    Solver solver(SolverOptions{drawCount, -1, nodeLimit, 0, shortenNodes});
    SolveResult result = SolveFewestRecycles(solver, deal, preferredRecycles);
    if (result.status == SolveStatus::Solved) return result;
    SolveResult second = solver.Solve(deal);
    second.nodes += result.nodes;
    second.seconds += result.seconds;
    if (second.status == SolveStatus::Solved) second.firstSeconds += result.seconds;
    return second;
}

} // namespace dealgen
