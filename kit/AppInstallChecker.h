#pragma once

// Other apps on the device: whether one is installed, starting it, and its store page. The Android
// calls go through the native bridge (engine/device).

#include <string>

namespace kit {

// The store's details page of a package: the store's web page (a setting) with the query key "id".
class StorePage {
public:
    static std::string DetailsUrl(const std::string& packageId);
    static std::string BaseUrl();  // "https://play.google.com/store/apps/details" unless set
    static void SetBaseUrl(std::string url);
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
