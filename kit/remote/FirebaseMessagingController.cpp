/*
 * Hooks token and message handlers into Firebase messaging once the SDK is ready. The two handler
 * ids kept at subscription are what UnsubscribeEvents hands back to remove them.
 */
#include "kit/remote/FirebaseMessagingController.h"

#include "kit/log/ZeoLogger.h"
#include "kit/remote/FirebaseInitializer.h"
#include "sdk/firebase/Firebase.h"

namespace kit {

void FirebaseMessagingController::StartService() {
    FirebaseInitializer::ExecuteOnReady([this] { SubscribeEvents(); });
}

void FirebaseMessagingController::SubscribeEvents() {
    // A second call would register both handlers again and overwrite the stored ids, leaving the
    // first pair with no id to remove it by.
    if (_isSubscribed) return;
    auto& messaging = sdk::firebase::Firebase::Get().Messaging();
    _tokenHandler = messaging.AddTokenReceived([this](const std::string& token) { _token = token; });
    _messageHandler = messaging.AddMessageReceived([](const sdk::firebase::Message& message) {
        ZeoLogger::Log("[Firebase]: Received a new message from: " + message.from + " id: " + message.messageId);
    });
    _isSubscribed = true;
}

void FirebaseMessagingController::UnsubscribeEvents() {
    if (!_isSubscribed) return;
    auto& messaging = sdk::firebase::Firebase::Get().Messaging();
    messaging.RemoveTokenReceived(_tokenHandler);
    messaging.RemoveMessageReceived(_messageHandler);
    _isSubscribed = false;
}

} // namespace kit
