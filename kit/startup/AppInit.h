#pragma once

// Start-up: creates the service objects before the first scene loads.
//
// C++ has no reflection, so the services are an explicit table (ServiceEntry) in their declaration
// order. The app's table is app/ServiceTable.cpp (it lists services of every layer: kit, gates,
// platform, ads); add a service there with one line, in its place. InitializeServices drops the
// classes named in SingletonMonolessSettings.controllersDisabled and creates the rest with
// ServicesInitializer first and the others in table order (a stable sort).

#include <string>
#include <vector>

namespace kit {

struct ServiceEntry {
    std::string name;            // the simple class name, as controllersDisabled lists it
    bool (*initializeService)(); // the class's InitializeService
};

#define TX_SERVICE(Type)                                                                                               \
    ::kit::ServiceEntry {                                                                                              \
        ::kit::SimpleTypeName<Type>(), &Type::InitializeService                                                        \
    }

class AppInit {
public:
    static bool IsInited() { return _isInited; }

    // The table InitializeServices uses.
    static void SetServiceTable(std::vector<ServiceEntry> table);
    static const std::vector<ServiceEntry>& ServiceTable();

    // The start-up pass. Returns false when the settings could not be loaded (nothing is created
    // then, and *error says why). A service whose creation throws is logged and skipped; the later
    // services are still created. After a pass, a second call does nothing.
    static bool InitializeServices(std::string* error = nullptr);

    // The order key: 0 for ServicesInitializer, 999 for every other class.
    static int getOrder(const std::string& className);

    // The names of the table in the order InitializeServices creates them, after the disabled list.
    static std::vector<std::string> CreationOrder(const std::vector<ServiceEntry>& table,
                                                  const std::vector<std::string>& disabled);

    // Disposes the services and clears the started state (for a fresh start in tests).
    static void Reset();

private:
    static inline bool _isInited = false;
};

} // namespace kit
