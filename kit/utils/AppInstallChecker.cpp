/*
 * Starts other Android apps through the package manager and falls back to their store page. Launch
 * and StartApplication both end in StartInstalled, which asks for a launch intent and hands it to
 * StartActivity. The store address joins a base to the escaped package id. That base is a
 * mutex-guarded global which can be replaced at run time, and while it is empty the setting is
 * read on each call.
 */
#include "kit/utils/AppInstallChecker.h"

#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/AppInfo.h"
#include "engine/device/UrlLauncher.h"
#include "kit/net/UrlBuilder.h"

#include <mutex>

namespace kit {
namespace {

std::mutex g_mutex;
std::string g_storeBaseUrl;

// Starts the package when it is installed; false when not installed or when a bridge call failed.
bool StartInstalled(const std::string& packageName) {
    const auto intent = engine::PackageManager::GetLaunchIntentForPackage(packageName);
    if (!intent.ok || !intent.value) return false;
    const auto started = engine::PackageManager::StartActivity(*intent.value);
    if (!started.ok) {
        engine::Log::Warning("[AppInstallChecker] could not start " + packageName + ": " + started.error);
        return false;
    }
    return started.value;
}

} // namespace

std::string StorePage::BaseUrl() {
    {
        // The inner block releases the mutex before the settings are read, so the lock covers only
        // the check and the copy.
        std::lock_guard lock(g_mutex);
        if (!g_storeBaseUrl.empty()) return g_storeBaseUrl;
    }
    return StorePageSettings::i().detailsUrl;
}

void StorePage::SetBaseUrl(std::string url) {
    std::lock_guard lock(g_mutex);
    g_storeBaseUrl = std::move(url);
}

std::string StorePage::DetailsUrl(const std::string& packageId) {
    return BaseUrl() + "?id=" + UrlBuilder::EscapeDataString(packageId);
}

bool StorePage::Open(const std::string& packageId) {
    return engine::UrlLauncher::Open(DetailsUrl(packageId));
}

bool AppInstallChecker::CheckAppInstallation(const std::string& bundleId) {
    const auto intent = engine::PackageManager::GetLaunchIntentForPackage(bundleId);
    return intent.ok && intent.value.has_value();
}

bool AppInstallChecker::Launch(const std::string& bundleId, bool isOpenMarket) {
    // StartInstalled asks for the intent again, so an app removed after the check still gives
    // false and can reach the store.
    const bool started = CheckAppInstallation(bundleId) && StartInstalled(bundleId);
    if (!started && isOpenMarket) OpenStore(bundleId);
    return started;
}

void AppInstallChecker::OpenStore(const std::string& bundleId) {
    StorePage::Open(bundleId.empty() ? engine::AppInfo::Identifier() : bundleId);
}

void AndroidAppStarter::StartApplication(const std::string& packageName) {
    if (!StartInstalled(packageName)) StorePage::Open(packageName);
}

} // namespace kit
