/*
 * Turns stored configuration text into numbers and flags, gives dependency statuses a printable
 * name, and holds the one SDK instance the app uses. Converting never fails outwardly: text that
 * doesn't fit gives 0 or false. The instance sits in a function-local static, which Get fills on
 * demand and Install replaces.
 */
#include "sdk/firebase/Firebase.h"

#include "sdk/firebase/StandIn.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sdk::firebase {

const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators.
    return "UnavailableOther";
}

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
} // namespace

std::int64_t ConfigValue::LongValue() const {
    std::string_view s = Trim(_text);
    // from_chars rejects a leading plus, so it is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: " +42 " gives 42, while "42px" and a number beyond 64 bits
    // give 0.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : 0;
}

double ConfigValue::DoubleValue() const {
    std::string_view s = Trim(_text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : 0.0;
}

// Compares the entire trimmed text, so " Yes " is true and "2" is false.
bool ConfigValue::BooleanValue() const {
    std::string s(Trim(_text));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s == "true" || s == "1" || s == "yes" || s == "y" || s == "on";
}

namespace {
std::unique_ptr<IFirebase>& Installed() {
    static std::unique_ptr<IFirebase> sdk;
    return sdk;
}
} // namespace

IFirebase& Firebase::Get() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_unique<StandIn>();
    return *sdk;
}

void Firebase::Install(std::unique_ptr<IFirebase> sdk) {
    Installed() = std::move(sdk);
}

} // namespace sdk::firebase
