#pragma once

// What the phone tells the app about itself: its package identifier, its product name and its version. On the
// desktop all are settings of the program.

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
};

} // namespace engine
