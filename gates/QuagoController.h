#pragma once

// Starts the behavioural fraud-detection SDK once remote configuration is ready (unless the remote
// switch "quago_enabled" is off) and tells it the platform user id once the platform's first status
// attempt has completed. It reads nothing back from the SDK. Main thread only.

#include "kit/remote/FirebaseRemoteCachedValue.h"
#include "kit/startup/SingletonMonoless.h"

#include <memory>
#include <string>

namespace gates {

class QuagoController : public kit::SingletonMonoless<QuagoController> {
public:
    // Passes a key and value to the SDK while the switch is on.
    void TrackEvent(const std::string& key, const std::string& value);
    bool IsStarted() const { return _isStarted; }

protected:
    void StartService() override;
    void OnDispose() override;

private:
    void InitializeQuago();
    engine::Routine WaitForUserIdAndSet();

    std::unique_ptr<kit::FirebaseRemoteCachedValue<bool>> _isEnableController;
    std::unique_ptr<kit::FirebaseRemoteCachedValue<std::string>> _quagoAppToken;
    bool _isStarted = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace gates
