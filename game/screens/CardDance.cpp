/*
 * Runs the dance of the cards at the end of a game: they leave the foundations, circle along
 * figure tracks, then scatter outside the area. DanceIniter picks the next figure set by a counter
 * kept in GameSettings, turns it into a DancerData and prepares that with Init before DanceManager
 * gets it. The manager then needs Build once, and Init followed by Run for a dance, which
 * FixedUpdate advances through Step in three phases. Track points are fractions of the area's
 * size, so a figure scales with the area. The callback given to Show is called when the dance
 * ends, or at once if the set cannot run.
 */
#include "game/screens/CardDance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/ui/Ui.h"
#include "game/session/GameSettings.h"

namespace screens {

using namespace engine;

namespace {

// The JSON shape: a track name mapped to its points. A point is read as a list of any length, so
// that FromText can find the ones without exactly two numbers.
struct AnimationSettingsRecord {
    std::map<std::string, std::vector<std::vector<float>>> tracks;
};
TX_JSON_RECORD(AnimationSettingsRecord, tracks)

// The 31 figure sets: track, cards, seconds per lap, in the order the cards are given out.
const std::vector<std::vector<DanceTrackEntry>>& Sets() {
    // The card counts of each row add up to 52. Cards are given out by running index, so in the
    // second row cards 0-12 take LeftArrow, 13-25 RightArrow and 26-51 CenterCircl. A changed row
    // must not exceed kCards, or DancerData::Init refuses it.
    static const std::vector<std::vector<DanceTrackEntry>> sets = {
        {{"Star", 52, 5}},
        {{"LeftArrow", 13, 2}, {"RightArrow", 13, 2}, {"CenterCircl", 26, 4}},
        {{"Perimetre", 52, 12}},
        {{"TriangleUp", 26, 7}, {"TriangleDown", 26, 12}},
        {{"Star", 30, 5}, {"Perimetre", 22, 12}},
        {{"Perimetre", 19, 6}, {"Perimetre2", 14, 10}, {"Perimetre3", 11, 8}, {"Perimetre4", 8, 12}},
        {{"PerTraingles1", 26, 6}, {"PerTraingles2", 26, 6}},
        {{"PerTraingles1", 13, 6}, {"PerTraingles2", 13, 6}, {"PerTraingles3", 13, 6}, {"PerTraingles4", 13, 6}},
        {{"ScheduleTraingles1", 26, 12}, {"ScheduleTraingles2", 26, 12}},
        {{"ScheduleTraingles1", 13, 12},
         {"ScheduleTraingles2", 13, 12},
         {"ScheduleTraingles3", 13, 12},
         {"ScheduleTraingles4", 13, 12}},
        {{"ScheduleUp", 26, 9}, {"ScheduleDown", 26, 9}},
        {{"OECDCircl", 26, 12}, {"OECDArrow1", 13, 8}, {"OECDArrow2", 13, 8}},
        {{"VerLine", 26, 8}, {"HorLine", 26, 8}},
        {{"MountUp", 26, 10}, {"MountDown", 26, 10}},
        {{"Fountain", 52, 8}},
        {{"MalteseCross1", 13, 6}, {"MalteseCross2", 13, 6}, {"MalteseCross3", 13, 6}, {"MalteseCross4", 13, 6}},
        {{"BigMalCross1", 13, 4}, {"BigMalCross2", 13, 4}, {"BigMalCross3", 13, 4}, {"BigMalCross4", 13, 4}},
        {{"CirclVerHor1", 26, 6}, {"CirclVer2", 13, 12}, {"CirclHor3", 13, 12}},
        {{"WennaLeft1", 13, 6}, {"WennaRight2", 13, 6}, {"WennaCentr3", 16, 6}, {"WennaHor4", 10, 4}},
        {{"CirclLines1", 12, 8},
         {"CirclLines2", 5, 4},
         {"CirclLines3", 5, 4},
         {"CirclLines4", 5, 4},
         {"CirclLines5", 5, 4},
         {"CirclLines6", 5, 4},
         {"CirclLines7", 5, 4},
         {"CirclLines8", 5, 4},
         {"CirclLines9", 5, 4}},
        {{"Atom1", 13, 8}, {"Atom2", 13, 8}, {"Atom3", 13, 8}, {"Atom4", 13, 8}},
        {{"Triquctrum1", 25, 9}, {"Triquctrum2", 9, 10}, {"Triquctrum3", 9, 10}, {"Triquctrum4", 9, 10}},
        {{"Circulation", 52, 26}},
        {{"FourSquare1", 13, 8}, {"FourSquare2", 13, 8}, {"FourSquare3", 13, 8}, {"FourSquare4", 13, 8}},
        {{"QuadroStar1", 26, 10}, {"QuadroStar2", 13, 10}, {"QuadroStar3", 13, 10}},
        {{"Labirint1", 26, 13}, {"Labirint2", 26, 13}},
        {{"Magendovid1", 26, 9}, {"Magendovid2", 26, 9}},
        {{"Hurt1", 26, 13}, {"Hurt2", 26, 13}},
        {{"Peak1", 39, 6}, {"Peak2", 13, 10}},
        {{"Cross1", 13, 8}, {"Cross2", 13, 6}, {"Cross3", 13, 6}, {"Cross4", 13, 6}},
        {{"ThreeCross", 52, 12}},
    };
    return sets;
}

} // namespace

// ---- AnimationSettings ----

const AnimationSettings& AnimationSettings::Instance() {
    static std::unique_ptr<AnimationSettings> settings;
    // The text is loaded on the first call only. After a failure the empty settings stay in place
    // and no later call tries again; tracks are then empty, so DancerData::Init fails and Show
    // skips the dance.
    if (!settings) {
        settings = std::make_unique<AnimationSettings>();
        Engine* engine = Engine::Current();
        std::string error;
        if (auto text = engine ? engine->GetResources().LoadText("AnimationSettings", &error) : std::nullopt)
            *settings = FromText(text->text);
        else
            Log::Error("[AnimationSettings] " + error);
    }
    return *settings;
}

AnimationSettings AnimationSettings::FromText(const std::string& text) {
    AnimationSettings settings;
    AnimationSettingsRecord record;
    // Text that cannot be parsed gives settings without tracks, not an error for the caller.
    if (!FromJsonOverwrite(text, record, "AnimationSettings")) return settings;
    for (auto& [name, points] : record.tracks) {
        std::vector<Vector2> track;
        bool ok = true;
        for (const std::vector<float>& p : points) {
            // Once false, ok stays false for the rest of the track, so one bad point, such as
            // [0.5] or one that is not finite, drops the whole track.
            if (p.size() != 2 || !std::isfinite(p[0]) || !std::isfinite(p[1])) ok = false;
            if (ok) track.push_back({p[0], p[1]});
        }
        // A track with a point that is not a point is left out: its sets then do not start.
        if (ok) settings._tracks[name] = std::move(track);
    }
    return settings;
}

// An unknown name gives a shared empty track, so the reference is valid either way; its zero
// length later makes DancerData::Init return false.
const std::vector<Vector2>& AnimationSettings::Track(const std::string& name) const {
    static const std::vector<Vector2> none;
    auto it = _tracks.find(name);
    return it == _tracks.end() ? none : it->second;
}

// ---- DancerData ----

void DancerData::Add(std::vector<Vector2> track, int cardCount, float circleTime) {
    // The three vectors run in parallel: index i is the same group of cards in each. Init must
    // follow the last Add, because it sizes and fills the derived vectors.
    _track.push_back(std::move(track));
    _cardCount.push_back(cardCount);
    _circleTime.push_back(circleTime);
}

// Measures each track as a closed loop and resets the lap clocks. The corners (0,0), (1,0), (1,1),
// (0,1) give four segments of 1 and a length of 4. It returns false when a group has no cards, no
// length or no lap time, or when the cards exceed kCards; the other methods divide by these values
// and the manager indexes its arrays by them.
bool DancerData::Init() {
    std::size_t n = _track.size();
    _trackDeltaNode.assign(n, {});
    _trackLength.assign(n, 0);
    _currentTime.assign(n, 0);
    _isLoop.assign(n, false);
    bool usable = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (_cardCount[i] > 0) {
            const auto& points = _track[i];
            for (std::size_t j = 0; j < points.size(); ++j) {
                // The modulo joins the last point to the first, so a track need not repeat its
                // starting point.
                Vector2 a = points[j], b = points[(j + 1) % points.size()];
                float d = std::hypot(b.x - a.x, b.y - a.y);
                _trackDeltaNode[i].push_back(d);
                _trackLength[i] += d;
            }
        }
        // The negated comparisons also reject NaN, which a plain "<= 0" would let through.
        if (_cardCount[i] <= 0 || !(_trackLength[i] > 0) || !(_circleTime[i] > 0)) usable = false;
    }
    return usable && TotalCards() <= DanceManager::kCards;
}

// Sums the cards of the groups before i: with counts 13, 13 and 26 the groups start at cards 0, 13
// and 26.
int DancerData::FirstCard(int i) const {
    int first = 0;
    for (int k = 0; k < i; ++k) first += _cardCount[k];
    return first;
}

int DancerData::TotalCards() const {
    int total = 0;
    for (int c : _cardCount) total += std::max(c, 0);
    return total;
}

// The remainder carries the overshoot into the next lap: with a 5 second lap, 4.9 + 0.2 becomes
// 0.1, not 0. _isLoop then stays true until the next Init and tells Step that the whole group is
// on the track.
void DancerData::AddTimeToCircle(int i, float dt) {
    _currentTime[i] += dt;
    if (_currentTime[i] > _circleTime[i]) {
        _currentTime[i] = std::fmod(_currentTime[i], _circleTime[i]);
        _isLoop[i] = true;
    }
}

float DancerData::NormalizeCircleTime(int i) const {
    return _currentTime[i] / _circleTime[i];
}

// Turns a fraction t of the lap into a point by walking the segments until they cover the
// distance. On the unit square t = 0.375 is distance 1.5: the first segment covers 1, the second
// is used at f = 0.5, giving (1, 0.5). Using lengths keeps the speed even, however unevenly the
// points are spaced.
Vector2 DancerData::CalculatePosition(float t, int i) const {
    const auto& points = _track[i];
    const auto& deltas = _trackDeltaNode[i];
    float d = _trackLength[i] * t, before = 0;
    for (std::size_t j = 0; j < deltas.size(); ++j) {
        if (before + deltas[j] >= d) {
            // Two equal neighbouring points make a segment of length 0, which must not be divided
            // by.
            float f = deltas[j] > 0 ? std::clamp((d - before) / deltas[j], 0.0f, 1.0f) : 0.0f;
            Vector2 a = points[j], b = points[(j + 1) % points.size()];
            return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        }
        before += deltas[j];
    }
    // Reached when the track has no segments or t lies past 1; Step keeps its fractions at 1 or
    // below.
    return {0, 0};
}

const std::vector<DanceTrackEntry>& DanceSetEntries(int counter) {
    static const std::vector<DanceTrackEntry> none;
    if (counter < 0 || counter >= static_cast<int>(Sets().size())) return none;
    return Sets()[counter];
}

// The result is not ready to use: the caller must run Init on it, which also catches tracks the
// settings do not have.
DancerData DanceSet(int counter, const AnimationSettings& settings) {
    DancerData data;
    for (const DanceTrackEntry& e : DanceSetEntries(counter)) data.Add(settings.Track(e.track), e.cards, e.seconds);
    return data;
}

// ---- DancerCard ----

void DancerCard::SetFlyToStart(Vector2 from, Vector2 to, float seconds) {
    isFlyingToStart = true;
    fromStartPosition = from;
    toStartPosition = to;
    totalTimeStartFlying = seconds;
    currentTimeStartFlying = 0;
}

// Advances the flight and returns the new place. The clamp makes the last frame land exactly on
// the target, even when dt overshoots, and a zero duration goes straight there.
Vector2 DancerCard::NextFrameToStart(float dt) {
    currentTimeStartFlying += dt;
    float f = totalTimeStartFlying > 0 ? std::clamp(currentTimeStartFlying / totalTimeStartFlying, 0.0f, 1.0f) : 1.0f;
    if (currentTimeStartFlying > totalTimeStartFlying) isFlyingToStart = false;
    return {fromStartPosition.x + (toStartPosition.x - fromStartPosition.x) * f,
            fromStartPosition.y + (toStartPosition.y - fromStartPosition.y) * f};
}

// ---- DanceManager ----

void DanceManager::Build(std::function<SpritePtr(int, int)> faces) {
    // Creates the card objects once, hidden. Init and Run use them without a check, so Build has
    // to come first.
    _faces = std::move(faces);
    RectTransform::Ensure(GetGameObject());
    for (int k = 0; k < kCards; ++k) {
        GameObject* card = GetEngine().CreateObject("DanceCard" + std::to_string(k), &GetGameObject());
        RectTransform& rt = RectTransform::Ensure(*card);
        // Anchoring to the lower-left corner makes a card's position count from there, the same
        // origin that Init and Step use for their coordinates.
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0.5f, 0.5f});
        rt.SetSizeDelta({180, 250});
        auto* image = card->AddComponent<Image>();
        image->raycastTarget = false;
        _cardObj[k] = card;
        _cardsImage[k] = image;
        card->SetActive(false);
    }
}

Vector2 DanceManager::AreaSize() const {
    Rect r = RectTransform::Ensure(const_cast<GameObject&>(GetGameObject())).GetRect();
    return {r.width, r.height};
}

Vector2 DanceManager::CardPosition(int k) const {
    return RectTransform::Ensure(*_cardObj[k]).AnchoredPosition();
}

void DanceManager::SetCardPosition(int k, Vector2 p) {
    RectTransform::Ensure(*_cardObj[k]).SetAnchoredPosition(p);
}

// Stacks thirteen cards on each foundation, card k being foundation * 13 + rank, and clears what
// the last dance left. The data must already have passed DancerData::Init.
void DanceManager::Init(const std::array<Vector2, 4>& foundations, float cardScale, DancerData data) {
    RectTransform& area = RectTransform::Ensure(GetGameObject());
    Rect r = area.GetRect();
    for (int i = 0; i < 4; ++i) {
        // From world to the area's space measured from its lower-left corner.
        Vector2 local = area.InverseTransformPoint(foundations[i]);
        // The rect's corner is subtracted because local space starts at the pivot: with r.x = -500
        // a local x of -300 becomes 200 from the left edge.
        Vector2 place{local.x - r.x, local.y - r.y};
        for (int rank = 0; rank < 13; ++rank) {
            int k = i * 13 + rank;
            SetCardPosition(k, place);
            RectTransform::Ensure(*_cardObj[k]).SetLocalScale({cardScale, cardScale});
            SpritePtr face = _faces ? _faces(i, rank) : nullptr;
            _cardsImage[k]->SetSprite(face);
            // Without a sprite the card is a plain tinted rectangle, reddish for the first two
            // foundations and light for the others.
            _cardsImage[k]->SetColor(face ? Color::White()
                                          : (i < 2 ? Color(0.95f, 0.3f, 0.3f) : Color(0.9f, 0.9f, 0.95f)));
        }
    }
    _danceCard = {};
    _dancerData = std::move(data);
    _inited = true;
    _startOutsideCardPos = {};
    _finalOutsideCardPos = {};
}

void DanceManager::Run(std::function<void()> callback) {
    _callback = std::move(callback);
    for (GameObject* card : _cardObj) card->SetActive(true);
    _startDeckCurrentTime = 0;
    _workAnimationTime = 0;
    _isAnimate = true;
    _isWakingDeck = true;
    _isCircleAnimate = false;
    _isOutsideFlying = false;
}

void DanceManager::FixedUpdate() {
    if (_isAnimate) Step(static_cast<float>(GetEngine().DeltaTime()));
}

// The phases are tested in order, so one that ends hands over to the next within the same call,
// with the phase clock back at 0. The area's size is read on each call, so track positions follow
// a resized area.
void DanceManager::Step(float dt) {
    Vector2 size = AreaSize();
    _workAnimationTime += dt;
    if (_isWakingDeck) {
        _startDeckCurrentTime = std::min(2.0f, _startDeckCurrentTime + dt);
        for (int i = 0; i < _dancerData.Count(); ++i) {
            int first = _dancerData.FirstCard(i), n = _dancerData.CardCount(i);
            const auto& track = _dancerData.Track(i);
            Vector2 start = track.empty() ? Vector2{} : Vector2{track[0].x * size.x, track[0].y * size.y};
            // Cards wake evenly over two seconds: in a group of 13, after 1 second, floor(1 * 0.5
            // * 13) = 6 have been woken.
            int woken = static_cast<int>(std::floor(_startDeckCurrentTime * 0.5f * n));
            for (int k = first; k < first + std::min(woken, n); ++k)
                if (_danceCard[k].IsSleep())
                    _danceCard[k].SetFlyToStart(CardPosition(k), start, DancerCard::kFlightSeconds);
            // Runs after the waking loop, so a card woken in this step already moves in it.
            for (int k = first; k < first + n; ++k)
                if (_danceCard[k].isFlyingToStart) SetCardPosition(k, _danceCard[k].NextFrameToStart(dt));
        }
        if (_workAnimationTime > kWakeSeconds) {
            _isWakingDeck = false;
            _isCircleAnimate = true;
            _workAnimationTime = 0;
        }
    }
    if (_isCircleAnimate) {
        for (int i = 0; i < _dancerData.Count(); ++i) {
            int first = _dancerData.FirstCard(i), n = _dancerData.CardCount(i);
            _dancerData.AddTimeToCircle(i, dt);
            float t = _dancerData.NormalizeCircleTime(i);
            // During the first lap cards join from the highest index down. With n = 4 and t = 0.5
            // two are placed: card 3 at 0.5 and card 2 at 0.75, while cards 0 and 1 keep their
            // places. After the lap all n circle, 1/n of the track apart.
            int placed = _dancerData.IsLoop(i) ? n : static_cast<int>(std::floor(n * t));
            for (int k = 0; k < n; ++k) {
                if (n - 1 - k >= placed) continue;
                float f = t + static_cast<float>(n - 1 - k) / n;
                // Wraps past the end of the loop: a fraction of 1.25 becomes 0.25.
                if (f > 1) f -= 1;
                Vector2 p = _dancerData.CalculatePosition(f, i);
                SetCardPosition(first + k, {p.x * size.x, p.y * size.y});
            }
        }
        if (_workAnimationTime > kCircleSeconds) {
            // Takes the cards' present places as the start of the flight, so it has to run before
            // the fly-out block below uses them.
            CreateFinalCardPosition();
            _isCircleAnimate = false;
            _isOutsideFlying = true;
            _workAnimationTime = 0;
        }
    }
    if (_isOutsideFlying) {
        // The factor 2 makes the flight last half a second. This block comes last, so its
        // positions replace those a phase above set in the same step.
        float f = std::clamp(2 * _workAnimationTime, 0.0f, 1.0f);
        for (int k = 0; k < kCards; ++k) {
            Vector2 a = _startOutsideCardPos[k], b = _finalOutsideCardPos[k];
            SetCardPosition(k, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
        }
        // Must stay the last action of Step: the callback run from DirectStop may start a new
        // dance, and nothing after it may touch that state.
        if (f >= 1) DirectStop();
    }
}

void DanceManager::CreateFinalCardPosition() {
    Vector2 size = AreaSize();
    float w = size.x, h = size.y;
    auto uniform = [this](float lo, float hi) {
        // A linear congruential step; 24 bits above the lowest 8 are scaled to the range lo to hi.
        _seed = _seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((_seed >> 8) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    };
    for (int k = 0; k < kCards; ++k) {
        Vector2 p = CardPosition(k);
        _startOutsideCardPos[k] = p;
        Vector2 target;
        // Drawn again while strictly inside the area (a degenerate area is never entered).
        for (int attempt = 0; attempt < 64; ++attempt) {
            // The range depends on the card's half of the area, so it tends to leave by the nearer
            // side: with w = 1000 a card at x = 700 draws from 0 to 2000, one at 300 from -1000 to
            // 1000.
            target = {p.x > w / 2 ? uniform(0, 2 * w) : uniform(-w, w),
                      p.y > h / 2 ? uniform(0, 2 * h) : uniform(-h, h)};
            if (!(target.x > 0 && target.x < w && target.y > 0 && target.y < h)) break;
        }
        // If all 64 draws fell inside, x is forced a full width beyond the nearer side, so the
        // card still leaves the area.
        if (target.x > 0 && target.x < w && target.y > 0 && target.y < h) target.x = p.x > w / 2 ? 2 * w : -w;
        _finalOutsideCardPos[k] = target;
    }
}

// Ends a running dance early by sending the cards out from where they are. The callback is not
// called here but by DirectStop, when the flight ends.
void DanceManager::DanceStop() {
    if (!_isAnimate) return;
    CreateFinalCardPosition();
    _workAnimationTime = 0;
    _isCircleAnimate = false;
    _isOutsideFlying = true;
}

void DanceManager::DirectStop() {
    for (GameObject* card : _cardObj) card->SetActive(false);
    _startDeckCurrentTime = 0;
    _workAnimationTime = 0;
    _isAnimate = _isWakingDeck = _isCircleAnimate = _isOutsideFlying = false;
    for (int k = 0; k < kCards; ++k) SetCardPosition(k, {0, 0});
    // The flags are cleared and the callback is moved out before the call, so it runs once per Run
    // and may itself call Run without its new state being wiped. The explicit nullptr is needed
    // because a moved-from std::function has no specified content.
    if (auto callback = std::move(_callback)) {
        _callback = nullptr;
        callback();
    }
}

// ---- DanceIniter ----

DancerData DanceIniter::GetNextDanceTrack(const AnimationSettings& settings) {
    session::GameSettings& s = session::GameSettings::Instance();
    // The limit keeps the counter within the figure sets, and the minimum of 1 keeps the cycle
    // from being empty.
    int total = std::clamp(s.danceTotalCounter, 1, AnimationSettings::kFigureSets);
    // A stored counter outside the cycle starts it again.
    if (s.danceCurrentCounter < 0 || s.danceCurrentCounter >= total) s.danceCurrentCounter = 0;
    DancerData data = DanceSet(s.danceCurrentCounter, settings);
    // Moves on even if the set then fails to run, so a broken set is not tried again at the very
    // next dance. With a total of 31, counter 30 is played and the next is 0.
    if (++s.danceCurrentCounter == total) s.danceCurrentCounter = 0;
    return data;
}

void DanceIniter::Show(const std::array<Vector2, 4>& foundations, float cardScale, std::function<void()> callback) {
    DancerData data = GetNextDanceTrack(_settings ? *_settings : AnimationSettings::Instance());
    // Init has to run before the data is moved into the manager, since Step relies on the lengths
    // and clocks it prepares.
    if (!data.Init()) {
        // A set that cannot run ends at once, so the end of the game is still reported.
        Log::Warning("[DanceIniter] the figure set cannot run; the dance is skipped");
        if (callback) callback();
        return;
    }
    _manager.Init(foundations, cardScale, std::move(data));
    _manager.Run(std::move(callback));
}

} // namespace screens
