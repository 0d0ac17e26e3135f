#pragma once

// The win card dance: the 52 cards leave the four foundations, gather on the closed figure tracks
// of one of 31 figure sets (a set per win, in turn), circle along them for 10 s and fly off the
// screen; then the end action runs. The tracks are data (the asset "AnimationSettings", points in
// units of the dance area). A set that cannot run calls its end action at once, so the end of the
// game is still reported. Everything moves on the engine's fixed steps (scaled time). Main thread
// only.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace screens {

// The figure tracks by name, each a closed list of points (x 0..1 across the dance area, y 0..1 up).
class AnimationSettings {
public:
    static constexpr int kFigureSets = 31;

    // The asset, loaded by name on first use (empty when it is missing or unreadable).
    static const AnimationSettings& Instance();
    static AnimationSettings FromText(const std::string& text);

    // Empty for an unknown name.
    const std::vector<engine::Vector2>& Track(const std::string& name) const;
    std::size_t Count() const { return _tracks.size(); }

private:
    std::map<std::string, std::vector<engine::Vector2>> _tracks;
};

// One figure set: its tracks with the number of cards and the seconds of a lap on each.
class DancerData {
public:
    void Add(std::vector<engine::Vector2> track, int cardCount, float circleTime);
    // Computes the track geometry; false when some track has no cards, no length or no lap time.
    // An empty set is usable (the cards then fly off without a figure).
    bool Init();

    int Count() const { return static_cast<int>(_track.size()); }
    int CardCount(int i) const { return _cardCount[i]; }
    float CircleTime(int i) const { return _circleTime[i]; }
    // The index of the first card of track i (the tracks take the cards in order).
    int FirstCard(int i) const;
    int TotalCards() const;
    const std::vector<engine::Vector2>& Track(int i) const { return _track[i]; }
    bool IsLoop(int i) const { return _isLoop[i]; }
    float CurrentTime(int i) const { return _currentTime[i]; }
    // Adds time to the lap of track i; whole laps are taken off and mark the track as looping.
    void AddTimeToCircle(int i, float dt);
    // The lap fraction of track i (0..1).
    float NormalizeCircleTime(int i) const;
    // The point at fraction t (0..1) of track i's length, in track units.
    engine::Vector2 CalculatePosition(float t, int i) const;
    float TrackLength(int i) const { return _trackLength[i]; }

private:
    std::vector<std::vector<engine::Vector2>> _track;
    std::vector<int> _cardCount;
    std::vector<float> _circleTime;
    std::vector<std::vector<float>> _trackDeltaNode;
    std::vector<float> _trackLength;
    std::vector<float> _currentTime;
    std::vector<bool> _isLoop;
};

// The figure set of a counter (0..30; any other counter gives an empty set).
DancerData DanceSet(int counter, const AnimationSettings& settings);
// The track names of a counter's set with their cards and lap seconds (the set's data).
struct DanceTrackEntry {
    const char* track;
    int cards;
    float seconds;
};
const std::vector<DanceTrackEntry>& DanceSetEntries(int counter);

// One card's flight to its track's start.
struct DancerCard {
    static constexpr float kFlightSeconds = 0.6f;
    bool isFlyingToStart = false;
    engine::Vector2 fromStartPosition, toStartPosition;
    float totalTimeStartFlying = 0, currentTimeStartFlying = 0;

    bool IsSleep() const { return !isFlyingToStart; }
    void SetFlyToStart(engine::Vector2 from, engine::Vector2 to, float seconds);
    engine::Vector2 NextFrameToStart(float dt);
};

class DanceManager : public engine::Component {
public:
    static constexpr int kCards = 52;
    static constexpr float kWakeSeconds = 2.6f, kCircleSeconds = 10.0f;

    // Makes the 52 card images under the dance area (this object's rectangle). faces: the card
    // pictures by suit * 13 + rank (none: plain blocks).
    void Build(std::function<engine::SpritePtr(int suit, int rank)> faces);
    // Puts card 13 i + rank on foundation i's centre (world points), at the board's card scale.
    void Init(const std::array<engine::Vector2, 4>& foundations, float cardScale, DancerData data);
    void Run(std::function<void()> callback);
    // Early end: the cards fly off at once, then the end action.
    void DanceStop();
    void DirectStop();

    bool IsAnimating() const { return _isAnimate; }
    bool IsWaking() const { return _isWakingDeck; }
    bool IsCircling() const { return _isCircleAnimate; }
    bool IsFlyingOut() const { return _isOutsideFlying; }
    const DancerData& Data() const { return _dancerData; }
    const DancerCard& Card(int k) const { return _danceCard[k]; }
    engine::Vector2 CardPosition(int k) const;
    engine::GameObject* CardObject(int k) const { return _cardObj[k]; }
    engine::Vector2 FlyOutTarget(int k) const { return _finalOutsideCardPos[k]; }
    engine::Vector2 AreaSize() const;

protected:
    void FixedUpdate() override;

private:
    void Step(float dt);
    void CreateFinalCardPosition();
    void SetCardPosition(int k, engine::Vector2 p);

    std::function<void()> _callback;
    std::array<engine::GameObject*, kCards> _cardObj{};
    std::array<engine::Image*, kCards> _cardsImage{};
    std::function<engine::SpritePtr(int, int)> _faces;
    DancerData _dancerData;
    std::array<DancerCard, kCards> _danceCard{};
    std::array<engine::Vector2, kCards> _startOutsideCardPos{}, _finalOutsideCardPos{};
    bool _isAnimate = false, _isWakingDeck = false, _isCircleAnimate = false, _isOutsideFlying = false;
    bool _inited = false;
    float _startDeckCurrentTime = 0, _workAnimationTime = 0;
    unsigned _seed = 1;
};

// Chooses the next figure set and starts the dance.
class DanceIniter {
public:
    // settings: the figure tracks (none: the asset "AnimationSettings").
    explicit DanceIniter(DanceManager& manager, const AnimationSettings* settings = nullptr)
        : _manager(manager), _settings(settings) {}

    // foundations: the centres of the diamonds, hearts, clubs and spades foundations (world).
    void Show(const std::array<engine::Vector2, 4>& foundations, float cardScale, std::function<void()> callback);
    void Hide() { _manager.DanceStop(); }
    // The set of the stored counter, which then moves on (wrapping at the cycle's length). A stored
    // counter outside the cycle starts again at 0.
    static DancerData GetNextDanceTrack(const AnimationSettings& settings);

private:
    DanceManager& _manager;
    const AnimationSettings* _settings;
};

} // namespace screens
