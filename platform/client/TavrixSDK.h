#pragma once

// Static operations over the platform kit's services for games that use the kit without knowing
// its service classes. Each forwards to the service's instance and returns its result unchanged;
// a call before the service exists does nothing and answers false. Only the score part keeps a
// state of its own: a run-when-ready queue of its own with the score sender's condition.

#include <functional>
#include <optional>

namespace TavrixSDK {

struct Tavrix {
    static bool Initialize();
};

struct TavrixRateUs {
    static bool IsReady();
    static void OpenStore();
    static void ShowReviewCheck(bool isAddEvent, float delay);
    static void ShowReviewNow();
    static void AddEventCounter();
};

struct TavrixScore {
    // Remote configuration updated and every identifier getter done.
    static bool IsConditionsReady();
    static void WaitExec(std::function<void()> action);
    static void SubmitData(std::optional<int> score, std::optional<int> amount, std::optional<bool> isNewRecord,
                           std::optional<bool> isBoss, std::optional<int> milestone);
    static void Reset(); // tests: forget the queue
};

} // namespace TavrixSDK
