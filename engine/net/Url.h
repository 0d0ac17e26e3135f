#pragma once

// URL checks shared by everything that sends requests.

#include <string>
#include <string_view>

namespace engine {

// True for https URLs, and for http URLs whose host is the loopback (localhost, 127.0.0.0/8, ::1):
// the only places credentials may be sent to.
bool MaySendCredentials(std::string_view url);

// The URL without user info, query and fragment (scheme://host[:port]/path), for log lines, which
// must not carry the identifiers a query holds. "(invalid URL)" when it does not parse.
std::string UrlForLog(std::string_view url);

} // namespace engine
