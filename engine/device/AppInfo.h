#pragma once

// What the phone tells the app about itself: its package identifier, product name, version and the
// company that publishes it. On the desktop these are settings of the program.

#include <string>

namespace engine {

class AppInfo {
public:
    static std::string Identifier();  // "com.tavrix.klondike" unless set
    static std::string ProductName(); // "Klondike" unless set
    static std::string Version();     // the version text, "1.0.0" unless set
    static void SetIdentifier(std::string identifier);
    static void SetProductName(std::string name);
    static void SetVersion(std::string version);
    static std::string CompanyName(); // "Norrel Games" unless set
    static void SetCompanyName(std::string name);
};

} // namespace engine
