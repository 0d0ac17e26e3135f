// The service objects, in their declaration order: AppInit creates them in this order (with
// ServicesInitializer moved first). To add a service, put its line in its place below and include
// its header; the numbers are the positions of the full set of 27.

#include "ads/AdNetworksManager.h"
#include "ads/AppOpenAdsController.h"
#include "ads/EarlyInters.h"
#include "ads/InmobiPublisherSignals.h"
#include "ads/LiveRampController.h"
#include "ads/ServicesInitializer.h"
#include "ads/UnifiedIdController.h"
#include "app/App.h"
#include "gates/FraudDetectorController.h"
#include "gates/QuagoController.h"
#include "gates/UserConsentController.h"
#include "gates/VpnCheckerController.h"
#include "kit/remote/FirebaseInitializer.h"
#include "kit/remote/FirebaseMessagingController.h"
#include "kit/remote/FirebaseRemoteConfigController.h"
#include "kit/startup/IosCompabilityController.h"
#include "kit/startup/MainThreadDispatcher.h"
#include "kit/popups/NativePopupsController.h"
#include "kit/net/NoInternetChecker.h"
#include "kit/popups/PushController.h"
#include "kit/popups/RateUsPopupController.h"
#include "kit/utils/DragTresholdFixer.h"
#include "platform/client/NetworkStatsSender.h"
#include "platform/client/TavrixApi.h"
#include "platform/client/TavrixEventTracker.h"
#include "platform/client/TavrixMeta.h"
#include "platform/client/TavrixRemoteConfig.h"
#include "platform/client/UserIdController.h"

namespace app {

// Builds the list afresh on each call and hands it over by value, so a caller may reorder or trim
// its copy without touching the next one. The braces copy the rows into the vector, so
// ServiceEntry has to stay copyable. A service without an instance shows up as a delay elsewhere:
// RemoteReady in Splash.cpp counts a null TavrixRemoteConfig as not ready, and with the default
// probes the online loader then waits the whole MAX_WAIT_TIME of 5 seconds before it loads.
std::vector<kit::ServiceEntry> ServiceTable() {
    // Row position is behaviour, not layout: sorting the rows or grouping them by namespace would
    // change the creation order. FirebaseRemoteConfigController, for example, is row 5 while
    // FirebaseInitializer is row 25, and TavrixApi at 11 precedes TavrixRemoteConfig at 22. A
    // service that looks up a later row while it is being created has to cope with finding no
    // instance. The numbers are plain comments that nothing checks, so a moved row needs its
    // number changed by hand.
    return {
        TX_SERVICE(ads::ServicesInitializer),                //  1
        TX_SERVICE(ads::AdNetworksManager),                  //  2
        TX_SERVICE(ads::AppOpenAdsController),               //  3
        TX_SERVICE(kit::DragTresholdFixer),                  // 4
        TX_SERVICE(kit::FirebaseRemoteConfigController),     // 5
        TX_SERVICE(kit::NativePopupsController),             // 6
        TX_SERVICE(kit::RateUsPopupController),              // 7
        TX_SERVICE(platform::NetworkStatsSender),            //  8
        TX_SERVICE(platform::UserIdController),              //  9
        TX_SERVICE(gates::QuagoController),                  // 10
        TX_SERVICE(platform::TavrixApi),                     // 11
        TX_SERVICE(gates::FraudDetectorController),          // 12
        TX_SERVICE(platform::TavrixMeta),                    // 13
        TX_SERVICE(platform::TavrixEventTrackerInitializer), // 14
        TX_SERVICE(kit::MainThreadDispatcher),               // 15
        TX_SERVICE(kit::IosCompabilityController),           // 16
        TX_SERVICE(kit::NoInternetChecker),                  // 17
        TX_SERVICE(kit::PushController),                     // 18
        TX_SERVICE(gates::VpnCheckerController),             // 19
        TX_SERVICE(ads::UnifiedIdController),                // 20
        TX_SERVICE(ads::LiveRampController),                 // 21
        TX_SERVICE(platform::TavrixRemoteConfig),            // 22
        TX_SERVICE(ads::InmobiPublisherSignals),             // 23
        TX_SERVICE(gates::UserConsentController),            // 24
        TX_SERVICE(kit::FirebaseInitializer),                // 25
        TX_SERVICE(kit::FirebaseMessagingController),        // 26
        TX_SERVICE(ads::EarlyInters),                        // 27
    };
}

} // namespace app
