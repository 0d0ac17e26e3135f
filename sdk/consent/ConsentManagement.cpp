/*
 * Holds the one installed consent platform; Get() returns null before an install, and Install()
 * destroys the previous one.
 */
#include "sdk/consent/ConsentManagement.h"

namespace gates::cmp {

namespace {
std::unique_ptr<IConsentManagement>& Slot() {
    static std::unique_ptr<IConsentManagement> sdk;
    return sdk;
}
} // namespace

IConsentManagement* ConsentManagement::Get() {
    return Slot().get();
}

void ConsentManagement::Install(std::unique_ptr<IConsentManagement> sdk) {
    Slot() = std::move(sdk);
}

} // namespace gates::cmp
