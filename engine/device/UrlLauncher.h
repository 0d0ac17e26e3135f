#pragma once

// Opening a web page, a store page or a mail link in the desktop's browser or mail program: the
// phone's "open URL" intent. The opener is a program (a setting: TX_URL_OPENER, else "xdg-open")
// started with an argument list, the link being one argument of its own; nothing ever goes through
// a shell. Tests point the opener at a recording stand-in.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlLauncher {
public:
    // Starts the opener for the link. Only http, https, mailto and market links without spaces
    // or control characters are opened; anything else is refused. False when refused or when the
    // program could not be started.
    static bool Open(std::string_view url);
    static bool IsOpenableLink(std::string_view url);

    // The opener: the program and any arguments that come before the link. An empty list opens
    // nothing (Open then fails).
    static void SetOpener(std::vector<std::string> programAndArguments);
    static std::vector<std::string> Opener();

    // Every link handed to an opener in this run, in order.
    static std::vector<std::string> History();
    static void ClearHistory();

    // Waits until every started opener has ended (tests wait for the recording stand-in).
    static void WaitForOpeners();

    // "mailto:" + address with the subject and body percent-encoded (RFC 3986 unreserved stay).
    static std::string MailtoLink(std::string_view address, std::string_view subject, std::string_view body);
};

} // namespace engine
