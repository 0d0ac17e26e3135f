/*
 * Switches two optional objects on awake, leaving an unassigned one alone.
 */
#include "kit/utils/PlatformObjectSwitcher.h"

namespace kit {

void PlatformObjectSwitcher::Awake() {
    if (objAndroid) objAndroid->SetActive(true);
    if (objIos) objIos->SetActive(false);
}

} // namespace kit
