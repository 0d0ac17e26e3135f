#include "app/GameServices.h"
#include "app/GateWiring.h"

#include "kit/popups/RateUsPopupController.h"

namespace app {

void KitRateUs::ShowReviewCheck(bool isAddEvent, float delaySeconds) {
    if (auto* rateUs = kit::RateUsPopupController::Instance()) rateUs->ShowReviewCheck(isAddEvent, delaySeconds);
}

session::SessionServices GameServices() {
    static KitRateUs rateUs;
    session::SessionServices services;
    services.rateUs = &rateUs;
    services.humanCheck = &GateHumanCheck();
    return services.WithDefaults();
}

} // namespace app
