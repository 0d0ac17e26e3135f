#pragma once

// What the phone tells about the device beyond its identifiers (the app's own name and version are
// in AppInfo.h), and the clipboard. On the desktop the graphics device name is a setting of the
// program; the operating system is the kernel's name and release; the device's unique identifier
// is derived from the machine id, never the machine id itself. Safe from any thread.

#include <string>

namespace engine {

class SystemInfo {
public:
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
