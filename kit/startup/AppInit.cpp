/*
 * Starts the services listed in a table and keeps the objects handed over for disposal.
 * SetServiceTable has to come before InitializeServices, which loads the settings, lets Ordered
 * filter and sort the table, and calls each entry's function in turn. The service objects sit in a
 * separate mutex-guarded list, filled through ServiceObjects::Keep and emptied by DisposeAll,
 * which Reset uses to permit another pass.
 */
#include "kit/startup/AppInit.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "engine/core/Log.h"
#include "kit/settings/SingletonMonolessSettings.h"
#include "kit/startup/SingletonMonoless.h"

namespace kit {
namespace {
std::vector<ServiceEntry>& Table() {
    static std::vector<ServiceEntry> table;
    return table;
}

// The result points into `table`, so the table must outlive it and stay unchanged meanwhile. With
// the table A, ServicesInitializer, B and B disabled, the order is ServicesInitializer, A.
std::vector<const ServiceEntry*> Ordered(const std::vector<ServiceEntry>& table,
                                         const std::vector<std::string>& disabled) {
    std::vector<const ServiceEntry*> ordered;
    for (const ServiceEntry& entry : table)
        if (std::find(disabled.begin(), disabled.end(), entry.name) == disabled.end()) ordered.push_back(&entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ServiceEntry* a, const ServiceEntry* b) {
        return AppInit::getOrder(a->name) < AppInit::getOrder(b->name);
    });
    return ordered;
}

std::mutex& ServicesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::unique_ptr<ISingletonMonoless>>& Services() {
    static auto* services = new std::vector<std::unique_ptr<ISingletonMonoless>>(); // never freed at exit:
    return *services; // services live until the process ends, after every static they use
}
} // namespace

// Takes ownership; the order of these calls decides the order of disposal.
void ServiceObjects::Keep(std::unique_ptr<ISingletonMonoless> service) {
    std::lock_guard lock(ServicesMutex());
    Services().push_back(std::move(service));
}

void ServiceObjects::DisposeAll() {
    std::vector<std::unique_ptr<ISingletonMonoless>> services;
    {
        std::lock_guard lock(ServicesMutex());
        // The list is swapped out so that Dispose runs without the lock: a service calling Keep or
        // Count from there would otherwise block on the mutex.
        services.swap(Services());
    }
    // Runs backwards, so a service is disposed before those kept earlier, on which it may depend.
    // The objects themselves are destroyed after the loop.
    for (auto it = services.rbegin(); it != services.rend(); ++it) (*it)->Dispose();
}

std::size_t ServiceObjects::Count() {
    std::lock_guard lock(ServicesMutex());
    return Services().size();
}

void AppInit::SetServiceTable(std::vector<ServiceEntry> table) {
    Table() = std::move(table);
}

const std::vector<ServiceEntry>& AppInit::ServiceTable() {
    return Table();
}

int AppInit::getOrder(const std::string& className) {
    return className == "ServicesInitializer" ? 0 : 999;
}

std::vector<std::string> AppInit::CreationOrder(const std::vector<ServiceEntry>& table,
                                                const std::vector<std::string>& disabled) {
    std::vector<std::string> names;
    for (const ServiceEntry* entry : Ordered(table, disabled)) names.push_back(entry->name);
    return names;
}

bool AppInit::InitializeServices(std::string* error) {
    if (_isInited) return true;
    std::string reason;
    // A failed load leaves _isInited false, so a later call tries again.
    if (!ConfigScriptable::EnsureLoaded(&reason)) {
        if (error) *error = reason;
        return false;
    }
    const std::vector<std::string> disabled = SingletonMonolessSettings::i().controllersDisabled;
    for (const ServiceEntry* entry : Ordered(Table(), disabled)) {
        if (!entry->initializeService) continue;
        try {
            entry->initializeService();
        } catch (const std::exception& failure) {
            engine::Log::Error("[AppInit] " + entry->name + " failed to start: " + failure.what());
        } catch (...) {
            engine::Log::Error("[AppInit] " + entry->name + " failed to start");
        }
    }
    // Set even when single services failed; those are not retried until Reset.
    _isInited = true;
    return true;
}

// The service table is left as it is, so the next InitializeServices can use it again.
void AppInit::Reset() {
    ServiceObjects::DisposeAll();
    _isInited = false;
}

} // namespace kit
