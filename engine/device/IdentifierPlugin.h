#pragma once

// The desktop stand-in of the maker's identifier plug-in: the Android classes
// "com.zeo.gaidgetterplugin.GaidGetter" (static "GetGaid", "GetAppSetId") and
// "com.zeo.gaidgetterplugin.ContentReader" (static "GetValue" with the key "key.userId"), called
// through the native bridge with the activity and the name of the engine object that receives the
// answer. The answer comes later, on the main thread (the engine's queue), as a message to that
// object: SubmitGaid / SubmitGaidError, SubmitAppSetId / SubmitAppSetIdError, SubmitTavrixData /
// SubmitTavrixError, with one text.
//
// On the desktop the advertising id and the app-set id are random per install, kept in the data
// folder ("device_ids.json"); the platform app's user id is a setting: TX_PLATFORM_USER_ID, else the
// "userId" of "platform_app.json" in the data folder; with neither, the platform app is absent and
// the content reader answers with an error.

#include "engine/device/AndroidBridge.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class IdentifierPlugin {
public:
    using Receiver = std::function<void(const std::string& method, const std::string& argument)>;

    // The engine object of this name receives the plug-in's messages (replaces an earlier one).
    static void RegisterReceiver(const std::string& objectName, Receiver receiver);
    static void UnregisterReceiver(const std::string& objectName);

    // A static call on one of the plug-in's classes: args are the activity's name, the receiving
    // object's name and the method's own arguments. Fails like a bridge call (unknown class or
    // method, no activity, bridge failing); otherwise the answer is posted to the receiver.
    static BridgeResult<bool> CallStatic(const std::string& className, const std::string& method,
                                         const std::vector<std::string>& args);

    // Desktop settings (tests): a fixed platform user id (nullopt: the settings above; empty text:
    // no platform app), and answers that never come (a plug-in that hangs).
    static void SetPlatformUserId(std::optional<std::string> userId);
    static void SetSilent(bool silent);
    static void Reset();
};

} // namespace engine
