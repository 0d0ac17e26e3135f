#pragma once

// What the phone tells the app about itself: its package identifier and its product name. On the
// desktop both are settings of the program.

#include <string>

namespace engine {

class AppInfo {
public:
    static std::string Identifier();  // "com.tavrix.klondike" unless set
    static std::string ProductName(); // "Klondike" unless set
    static void SetIdentifier(std::string identifier);
    static void SetProductName(std::string name);
};

} // namespace engine
