#pragma once

#include "kit/startup/SingletonMonoless.h"

namespace kit {

// A service without hooks of its own. The full-screen ad units call StopAudio before showing an ad
// and StartAudio after it; only an iOS build has audio to hand over, so on this platform both do
// nothing.
class IosCompabilityController : public SingletonMonoless<IosCompabilityController> {
public:
    static void StopAudio() {}
    static void StartAudio() {}
};

} // namespace kit
