#pragma once

// The platform client as the game session meets it: the score sender, the event tracker and the
// platform user id behind the session's interfaces;
// the connectivity checker's score-request events; and the wait at the end of an automated
// game until the platform has answered what the game sent.

#include "engine/core/Engine.h"
#include "game/session/SessionPorts.h"

#include <functional>

namespace app {

class PlatformScoreSender final : public session::IScoreSender {
public:
    void SubmitData(std::optional<int> score, std::optional<int> amount, std::optional<bool> isNewRecord,
                    std::optional<bool> isBoss, std::optional<int> milestone) override;
};

class PlatformEventTracker final : public session::IEventTracker {
public:
    void GameStart(session::Difficulty difficulty) override;
    void GameComplete(int score, bool isHighScore, session::Difficulty difficulty) override;
    void ReportScore(int score, bool sendImmediately) override;
};

class PlatformUser final : public session::IPlatformUser {
public:
    std::string UserId() const override;
};

// The platform client is initialised, its event tracker installed and its status asked.
bool IsPlatformReady();
// The platform client has not started and the connectivity checker's last test, which aims at the
// platform, found no connection: no status is coming soon.
bool IsPlatformUnreachable();

// After start-up: the score events for the connectivity checker.
void WirePlatform();
// Steps the engine until every score and event sent has been answered or has failed for good, and
// not at all without the client's status. It gives up once `limitSeconds` of real time pass without
// an answer: the platform has stopped answering. A slow machine that is still being answered is
// waited for, however long its many polls take (each command is polled at least twice, one after the
// other, with pauses of the game's time between). Frames advance `fixedDelta` each (a headless run's
// simulated time), or their real length when it is 0.
void DrainPlatform(engine::Engine& engine, double fixedDelta, double limitSeconds = 30.0);

// The loop of DrainPlatform over what it reads: runs `step` while `pending` is above 0 and `ready`
// holds, until `limitSeconds` of `clock` pass without `pending` reaching a new low (work that comes
// and goes again does not extend the wait). True when nothing is left pending.
bool DrainPending(const std::function<int()>& pending, const std::function<bool()>& ready,
                  const std::function<double()>& clock, const std::function<void()>& step, double limitSeconds);

} // namespace app
