#pragma once

// What the phone tells about the app and the device beyond its identifiers, and the system
// clipboard. On the desktop the app version and the graphics device name are settings of the
// program; the operating system is the kernel's name and release; the device's unique identifier
// is derived from the machine id, never the machine id itself. Safe from any thread.

#include <string>

namespace engine {

class SystemInfo {
public:
    static std::string AppVersion(); // "1.0.0" unless set
    static void SetAppVersion(std::string version);
    static std::string OperatingSystem();
    static std::string DeviceUniqueIdentifier();
    static std::string GraphicsDeviceName(); // "none" unless set
    static void SetGraphicsDeviceName(std::string name);
};

// The clipboard of the app. On the desktop it is held by the process (tools and tests read it back);
// the window's own clipboard is not reached from here.
class Clipboard {
public:
    static void SetText(std::string text);
    static std::string GetText();
};

} // namespace engine
