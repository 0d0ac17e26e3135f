/*
 * Holds the app's descriptive texts in one mutex-guarded State, preset with defaults, so any
 * thread may read or replace them. Each call locks for one text only: two reads in a row can
 * straddle a change.
 */
#include "engine/device/AppInfo.h"

#include <mutex>

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::string identifier = "com.tavrix.klondike";
    std::string productName = "Klondike";
    std::string version = "1.0.0";
    std::string companyName = "Norrel Games";
};

// Built on first use, so it is ready even for calls made while other static objects initialise.
State& S() {
    static State state;
    return state;
}

} // namespace

std::string AppInfo::Identifier() {
    std::lock_guard lock(S().mutex);
    // The copy is made before the lock is released, so callers never hold a reference into the
    // state.
    return S().identifier;
}

std::string AppInfo::ProductName() {
    std::lock_guard lock(S().mutex);
    return S().productName;
}

void AppInfo::SetIdentifier(std::string identifier) {
    std::lock_guard lock(S().mutex);
    S().identifier = std::move(identifier);
}

void AppInfo::SetProductName(std::string name) {
    std::lock_guard lock(S().mutex);
    S().productName = std::move(name);
}

} // namespace engine

namespace engine {

std::string AppInfo::Version() {
    std::lock_guard lock(S().mutex);
    return S().version;
}

void AppInfo::SetVersion(std::string version) {
    std::lock_guard lock(S().mutex);
    S().version = std::move(version);
}

std::string AppInfo::CompanyName() {
    std::lock_guard lock(S().mutex);
    return S().companyName;
}

void AppInfo::SetCompanyName(std::string name) {
    std::lock_guard lock(S().mutex);
    S().companyName = std::move(name);
}

} // namespace engine
