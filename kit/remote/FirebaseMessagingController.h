#pragma once

#include "kit/startup/SingletonMonoless.h"

#include <string>

namespace kit {

// Cloud messaging: keeps the registration token; incoming messages only reach the silent log.
class FirebaseMessagingController : public SingletonMonoless<FirebaseMessagingController> {
public:
    void StartService() override;
    void SubscribeEvents();
    void UnsubscribeEvents();
    void OnDispose() override { UnsubscribeEvents(); }

    // The last registration token, empty until one arrives. A secret: never logged.
    const std::string& Token() const { return _token; }
    bool IsSubscribed() const { return _isSubscribed; }

private:
    std::string _token;
    bool _isSubscribed = false;
    int _tokenHandler = 0;
    int _messageHandler = 0;
};

} // namespace kit
