#pragma once

// Other apps on the device: whether one is installed, starting it, and its store page. The Android
// calls go through the native bridge (engine/device).

#include "kit/settings/ConfigScriptable.h"

#include <string>

namespace kit {

struct StorePageSettings : SerializableSettings<StorePageSettings> {
    static constexpr const char* kConfigMember = "storePageSettings";
    std::string detailsUrl = "https://play.google.com/store/apps/details";
};
TX_JSON_RECORD(StorePageSettings, detailsUrl)

// The store's details page of a package: the store's web page (the setting above) with the query
// key "id".
class StorePage {
public:
    static std::string DetailsUrl(const std::string& packageId);
    static std::string BaseUrl();            // the setting, unless SetBaseUrl gave another
    static void SetBaseUrl(std::string url); // empty: the setting again
    static bool Open(const std::string& packageId);
};

class AppInstallChecker {
public:
    // True when the package manager has a launch intent for the package; false on any failure.
    static bool CheckAppInstallation(const std::string& bundleId);
    // Starts the installed app (true when started); when it was not started and isOpenMarket,
    // opens its store page.
    static bool Launch(const std::string& bundleId, bool isOpenMarket);
    // The store page of the package; an empty id means this app.
    static void OpenStore(const std::string& bundleId);
};

class AndroidAppStarter {
public:
    // Starts the package's launch intent, or opens its store page when it has none or asking fails.
    static void StartApplication(const std::string& packageName);
};

} // namespace kit
