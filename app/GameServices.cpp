/*
 * Gathers the adapters and shared services a game session needs into one bundle of pointers, with
 * WithDefaults applied as the last step.
 */
#include "app/GameServices.h"
#include "app/AdsWiring.h"
#include "app/GateWiring.h"
#include "app/StudioWiring.h"

#include "app/PlatformServices.h"
#include "kit/popups/RateUsPopupController.h"

namespace app {

void KitRateUs::ShowReviewCheck(bool isAddEvent, float delaySeconds) {
    if (auto* rateUs = kit::RateUsPopupController::Instance()) rateUs->ShowReviewCheck(isAddEvent, delaySeconds);
}

session::SessionServices GameServices() {
    // Static because the bundle holds plain pointers to these adapters: repeated calls hand out
    // the same objects, which must outlive the sessions using them.
    static KitRateUs rateUs;
    static PlatformScoreSender scores;
    static PlatformEventTracker tracker;
    static PlatformUser user;
    static FacadeAds ads;
    session::SessionServices services;
    services.rateUs = &rateUs;
    services.ads = &ads;
    services.humanCheck = &GateHumanCheck();
    services.gameStarted = StudioGameStarted();
    services.scores = &scores;
    services.tracker = &tracker;
    services.user = &user;
    return services.WithDefaults();
}

} // namespace app
