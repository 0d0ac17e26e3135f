/*
 * Carries scores, game events and the user id from the game session to the platform client, and
 * tells the program how that client is doing. Calls that need a service instance do nothing or
 * report a neutral result while it is absent. At exit, DrainPlatform keeps stepping the engine so
 * that outstanding requests can be answered, with DrainPending deciding when to give up.
 */
#include "app/PlatformServices.h"

#include "ads/AdNetworksManager.h"
#include "engine/core/Log.h"
#include "kit/net/NoInternetChecker.h"
#include "platform/client/NetworkStatsSender.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/TavrixEventTracker.h"

#include <chrono>
#include <thread>

namespace app {
namespace {

platform::Difficulty ToPlatform(session::Difficulty d) {
    // Converts by number, so both enums must keep the same values in the same order.
    return static_cast<platform::Difficulty>(static_cast<int>(d));
}

int PendingPlatformWork() {
    int pending = 0;
    if (auto* sender = platform::NetworkStatsSender::Instance()) pending += sender->Pending();
    if (auto* api = platform::TavrixApi::Instance()) pending += api->PendingRequests();
    return pending;
}

} // namespace

void PlatformScoreSender::SubmitData(std::optional<int> score, std::optional<int> amount,
                                     std::optional<bool> isNewRecord, std::optional<bool> isBoss,
                                     std::optional<int> milestone) {
    if (auto* sender = platform::NetworkStatsSender::Instance())
        sender->SubmitData(score, amount, isNewRecord, isBoss, milestone);
}

void PlatformEventTracker::GameStart(session::Difficulty difficulty) {
    platform::TavrixEventTracker::GameStart(ToPlatform(difficulty));
}

void PlatformEventTracker::GameComplete(int score, bool isHighScore, session::Difficulty difficulty) {
    platform::TavrixEventTracker::GameComplete(score, isHighScore, ToPlatform(difficulty));
}

void PlatformEventTracker::ReportScore(int score, bool sendImmediately) {
    platform::TavrixEventTracker::ReportScore(score, sendImmediately);
}

std::string PlatformUser::UserId() const {
    auto* api = platform::TavrixApi::Instance();
    return api ? api->UserId() : std::string();
}

bool IsPlatformReady() {
    auto* api = platform::TavrixApi::Instance();
    return api && api->IsInited() && api->IsStatusComplete();
}

// False while the connection check is still running, so this and IsPlatformReady can both be
// false: the outcome is then still open.
bool IsPlatformUnreachable() {
    auto* api = platform::TavrixApi::Instance();
    auto* checker = kit::NoInternetChecker::Instance();
    return !(api && api->IsInited()) && checker && !checker->IsChecking() && !checker->HasConnection();
}

// Looks the services up once, so they must already exist, and adds a handler at each call, so call
// it once.
void WirePlatform() {
    if (auto* sender = platform::NetworkStatsSender::Instance())
        kit::NoInternetChecker::SetScoreRequestEvents(&sender->StatSendMessageSuccess(),
                                                      &sender->StatSendMessageFailed());
    // Every status attempt hands the player's identifiers and trust flag to the ads' reports.
    if (auto* api = platform::TavrixApi::Instance())
        api->OnUserInfoUpdated().Add([](const platform::UserInfo& info) {
            ads::AdNetworksManager::UpdateInfo({info.userId, info.idfa, info.idfv, info.isHighlyTrusted});
        });
}

// The limit counts from the last time the pending count reached a new low, not from the start.
// With 3 pending and a limit of 5, an answer at 4 seconds extends the wait to 9. New work that
// raises the count does not extend it. With nothing pending it returns true without a step.
bool DrainPending(const std::function<int()>& pending, const std::function<bool()>& ready,
                  const std::function<double()>& clock, const std::function<void()>& step, double limitSeconds) {
    int lowest = pending();
    double answeredAt = clock();
    for (int left = lowest; left > 0; left = pending()) {
        const double now = clock();
        if (left < lowest) {
            lowest = left;
            answeredAt = now;
        }
        // Nothing more arrives once the platform has stopped answering, or when the client has no
        // status (it had no consent, or the platform was unreachable).
        if (now - answeredAt > limitSeconds || !ready()) return false;
        step();
    }
    return true;
}

void DrainPlatform(engine::Engine& engine, double fixedDelta, double limitSeconds) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto seconds = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
    const auto step = [&] {
        // A fixed delta sets only the engine's time per step; the limit is still measured on the
        // real clock. Otherwise each step gets the real time since the last one, and the short
        // sleep keeps the loop from spinning.
        if (fixedDelta > 0) {
            engine.Step(fixedDelta);
            std::this_thread::yield();
            return;
        }
        const auto now = Clock::now();
        engine.Step(std::chrono::duration<double>(now - last).count());
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    if (!DrainPending(PendingPlatformWork, IsPlatformReady, seconds, step, limitSeconds))
        engine::Log::Warning("[Platform] " + std::to_string(PendingPlatformWork()) +
                             " scores or events still unanswered at exit");
}

} // namespace app
