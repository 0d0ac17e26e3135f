#pragma once

// The ad configuration the platform assigns to the player, reported as the analytics user property
// "ad_configuration", and the first-launch ad-free time (CanPlayAd). Main thread only.

#include <string>

#include "engine/core/Routine.h"
#include "kit/utils/DateTime.h"

namespace ads {

class Onboarding {
public:
    static constexpr const char* REMOTE_AD_FREE_TIME = "ad_free_time";
    static constexpr const char* LAUNCHES = "launches";
    static constexpr const char* LASTCHECK = "lastcheck";
    static constexpr const char* AD_CONFIG = "ad_configuration";
    static constexpr const char* AD_CONFIG_PREF = "last_adconfig";

    Onboarding(); // counts this launch
    ~Onboarding();
    Onboarding(const Onboarding&) = delete;
    Onboarding& operator=(const Onboarding&) = delete;

    void OnStart();
    void OnPause(bool pause);
    void OnDestroy();

    bool CanPlayAd() const;
    static int adFreeTime();
    static int Launches();
    static bool IsAlreadyLaunched() { return Launches() > 1; }
    static kit::DateTime LastCheck();
    static std::string LastAdConfig();
    static bool NeedCheck();
    void DeleteUserProp();

    // The property value for a stored value and a variant (empty: none).
    static std::string PropertyFor(const std::string& stored, const std::string& variant);

private:
    engine::Routine Check();
    void SetVariant(const std::string& variant);

    engine::RoutineHandle _checkRoutine;
};

} // namespace ads
