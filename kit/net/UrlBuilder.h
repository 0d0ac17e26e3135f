#pragma once

// Builds the platform API's URLs: base + "/" + endpoint + "?" + percent-encoded query pairs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// Query pairs in insertion order (the order they are written in).
using UrlParams = std::vector<std::pair<std::string, std::string>>;

class UrlBuilder {
public:
    // The remote text "tx_api_base_url": a fresh remote value, else the one cached by an earlier
    // run, else the default. The default is a setting of the deployment (the platform client sets
    // it from its settings before the first request); there is no built-in address.
    static std::string ApiBaseUrl();
    static void SetApiBaseUrlDefault(std::string url);
    static std::string Build(std::string_view endpoint, const UrlParams* params) {
        return Build(ApiBaseUrl(), endpoint, params);
    }
    static std::string Build(std::string_view endpoint, const UrlParams& params) {
        return Build(ApiBaseUrl(), endpoint, &params);
    }

    static std::string Build(std::string_view baseUrl, std::string_view endpoint, const UrlParams* params);
    static std::string Build(std::string_view baseUrl, std::string_view endpoint, const UrlParams& params) {
        return Build(baseUrl, endpoint, &params);
    }
    // "" for no params; else every pair with a non-empty value as key=value, both percent-encoded,
    // joined with "&"; with isAppendSymbol a non-empty result gets a leading "&".
    static std::string ToParamsString(const UrlParams* params, bool isAppendSymbol);
    static std::string ToParamsString(const UrlParams& params, bool isAppendSymbol) {
        return ToParamsString(&params, isAppendSymbol);
    }
    // RFC 3986 percent-encoding of the UTF-8 bytes: everything but letters, digits, "-", ".", "_"
    // and "~" becomes %XX.
    static std::string EscapeDataString(std::string_view s);
};

} // namespace kit
