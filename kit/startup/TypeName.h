#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace kit {

// The name of a type as written in code ("kit::EngineEventHub"), and its simple name without
// namespaces ("EngineEventHub"); templates and singleton lookups are keyed by the simple name.
template <typename T>
std::string FullTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(T).name());
}

template <typename T>
std::string SimpleTypeName() {
    std::string full = FullTypeName<T>();
    std::string::size_type template_start = full.find('<');
    std::string::size_type cut = full.rfind("::", template_start);
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

} // namespace kit
