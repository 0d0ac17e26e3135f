/*
 * Forwards static calls to the service singletons, looking up the instance on each call so that a
 * missing one is skipped. Score actions run at once when their conditions hold and otherwise wait
 * in one queue, which is created on first use.
 */
#include "platform/client/TavrixSDK.h"

#include "kit/popups/RateUsPopupController.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/AppInit.h"
#include "kit/startup/ConditionWaitActionQueue.h"
#include "platform/client/NetworkStatsSender.h"
#include "platform/client/UserIdController.h"

#include <memory>

namespace TavrixSDK {
namespace {

// Returns the owning pointer by reference so that Reset can destroy the queue; the following call
// then builds a new one with the same condition.
std::unique_ptr<kit::ConditionWaitActionQueue>& Queue() {
    static std::unique_ptr<kit::ConditionWaitActionQueue> queue;
    if (!queue) queue = std::make_unique<kit::ConditionWaitActionQueue>(&TavrixScore::IsConditionsReady, 0.0f);
    return queue;
}

} // namespace

bool Tavrix::Initialize() {
    return kit::AppInit::InitializeServices();
}

bool TavrixRateUs::IsReady() {
    auto* rate = kit::RateUsPopupController::Instance();
    return rate && rate->IsReady();
}
void TavrixRateUs::OpenStore() {
    if (auto* rate = kit::RateUsPopupController::Instance()) rate->OpenStore();
}
void TavrixRateUs::ShowReviewCheck(bool isAddEvent, float delay) {
    if (auto* rate = kit::RateUsPopupController::Instance()) rate->ShowReviewCheck(isAddEvent, delay);
}
void TavrixRateUs::ShowReviewNow() {
    if (auto* rate = kit::RateUsPopupController::Instance()) rate->ShowReviewNow();
}
void TavrixRateUs::AddEventCounter() {
    if (auto* rate = kit::RateUsPopupController::Instance()) rate->AddEventCounter();
}

// The order of the tests keeps the null check ahead of the call on the identifier service.
bool TavrixScore::IsConditionsReady() {
    auto* ids = platform::UserIdController::Instance();
    return kit::FirebaseRemoteConfigController::IsUpdated() && ids && ids->IsGettersDone();
}

// The action may run before this returns or long after it, so whatever it captures must stay alive
// until then.
void TavrixScore::WaitExec(std::function<void()> action) {
    if (IsConditionsReady()) {
        action();
        return;
    }
    Queue()->InvokeOnReady(std::move(action));
}

void TavrixScore::SubmitData(std::optional<int> score, std::optional<int> amount, std::optional<bool> isNewRecord,
                             std::optional<bool> isBoss, std::optional<int> milestone) {
    if (auto* sender = platform::NetworkStatsSender::Instance())
        sender->SubmitData(score, amount, isNewRecord, isBoss, milestone);
}

void TavrixScore::Reset() {
    Queue().reset();
}

} // namespace TavrixSDK
