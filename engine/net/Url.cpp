/*
 * Answers two questions about a URL through libcurl's parser: whether credentials may go to it,
 * and how to write it in a log. Both parse first, and text that does not parse gets a refusal or a
 * fixed placeholder.
 */
#include "engine/net/Url.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace engine {
namespace {

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::unique_ptr<CURLU, UrlFree> Parse(std::string_view url) {
    std::unique_ptr<CURLU, UrlFree> u(curl_url());
    if (!u) return nullptr;
    // Only absolute URLs with an explicit scheme; no guessing of "http://".
    if (curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return nullptr;
    return u;
}

// Copies the part because libcurl allocates it and it must be released with curl_free; a part that
// is absent gives an empty string.
std::string Part(CURLU* u, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(u, part, &value, 0) != CURLUE_OK || !value) return {};
    std::string out(value);
    curl_free(value);
    return out;
}

bool IsLoopbackHost(std::string host) {
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted quad.
    if (host.rfind("127.", 0) != 0) return false;
    // Digits and exactly three dots are required, so 127.0.0.1.example.com fails at its first
    // letter and 127.1 fails with one dot.
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

} // namespace

bool MaySendCredentials(std::string_view url) {
    auto u = Parse(url);
    if (!u) return false;
    std::string scheme = Part(u.get(), CURLUPART_SCHEME);
    if (scheme == "https") return true;
    return scheme == "http" && IsLoopbackHost(Part(u.get(), CURLUPART_HOST));
}

std::string UrlForLog(std::string_view url) {
    auto u = Parse(url);
    if (!u) return "(invalid URL)";
    std::string out = Part(u.get(), CURLUPART_SCHEME) + "://" + Part(u.get(), CURLUPART_HOST);
    std::string port = Part(u.get(), CURLUPART_PORT);
    if (!port.empty()) out += ":" + port;
    return out + Part(u.get(), CURLUPART_PATH);
}

} // namespace engine
