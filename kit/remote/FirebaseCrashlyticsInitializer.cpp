/*
 * Defers the crash reporting setup until Firebase is ready; the queued lambda shares ownership of
 * the flag, so it can outlive this object.
 */
#include "kit/remote/FirebaseCrashlyticsInitializer.h"

#include "kit/remote/FirebaseInitializer.h"

namespace kit {

FirebaseCrashlyticsInitializer::FirebaseCrashlyticsInitializer() {
    FirebaseInitializer::ExecuteOnReady([ready = _ready] {
        auto& sdk = sdk::firebase::Firebase::Get();
        sdk.DefaultInstance();
        *ready = true;
        sdk.Crashlytics().SetReportUncaughtExceptionsAsFatal(true);
    });
}

} // namespace kit
