/*
 * Puts request URLs together from a base address, an endpoint and percent-encoded query pairs.
 * Build joins the parts, ToParamsString turns the pairs into text and EscapeDataString encodes
 * each key and value; the base address comes from a remote value created on first use and shared
 * by all callers.
 */
#include "kit/net/UrlBuilder.h"

#include "kit/remote/FirebaseRemoteCachedValue.h"

#include <memory>

namespace kit {
namespace {
std::string g_apiBaseUrlDefault;
std::unique_ptr<FirebaseRemoteCachedValue<std::string>> g_apiBaseURL;
} // namespace

std::string UrlBuilder::ApiBaseUrl() {
    // Made on first use and kept, with the default known at that moment.
    if (!g_apiBaseURL)
        g_apiBaseURL = std::make_unique<FirebaseRemoteCachedValue<std::string>>("tx_api_base_url", g_apiBaseUrlDefault);
    return g_apiBaseURL->Value();
}

// Has to run before the first ApiBaseUrl call, the only place where this string is read.
void UrlBuilder::SetApiBaseUrlDefault(std::string url) {
    g_apiBaseUrlDefault = std::move(url);
}

std::string UrlBuilder::EscapeDataString(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // Read as unsigned char so that bytes above 127 give a table index from 0 to 15 and not a
    // negative one. A space, 0x20, becomes "%20"; the two UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : s) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string UrlBuilder::ToParamsString(const UrlParams* params, bool isAppendSymbol) {
    if (!params) return {};
    std::string out;
    for (const auto& [key, value] : *params) {
        if (value.empty()) continue;
        // Tests the output and not the position, so skipped pairs leave no stray "&": a=1, b
        // empty, c="x y" gives "a=1&c=x%20y".
        if (!out.empty()) out.push_back('&');
        out += EscapeDataString(key) + "=" + EscapeDataString(value);
    }
    if (isAppendSymbol && !out.empty()) out.insert(out.begin(), '&');
    return out;
}

std::string UrlBuilder::Build(std::string_view baseUrl, std::string_view endpoint, const UrlParams* params) {
    // The "?" is added in any case and stripped again below when no pairs follow, so "base" and
    // "list" without parameters give "base/list".
    std::string url = std::string(baseUrl) + "/" + std::string(endpoint) + "?" + ToParamsString(params, false);
    while (!url.empty() && url.back() == '?') url.pop_back();
    return url;
}

} // namespace kit
