/*
 * Answers device queries from the kernel, the machine id file and a small process-wide state. One
 * mutex guards the graphics name, the cached device id and the clipboard; getters return copies,
 * so no caller holds a reference into guarded data.
 */
#include "engine/device/SystemInfo.h"

#include <sys/utsname.h>

#include <fstream>
#include <mutex>
#include <span>

#include "engine/crypto/Crypto.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::string graphics = "none";
    std::string deviceId;
    std::string clipboard;
};

State& S() {
    static State state;
    return state;
}

} // namespace

std::string SystemInfo::OperatingSystem() {
    utsname name{};
    if (uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release;
}

std::string SystemInfo::DeviceUniqueIdentifier() {
    std::lock_guard lock(S().mutex);
    // Worked out on the first call and cached for the rest of the run.
    if (S().deviceId.empty()) {
        std::string machine;
        std::ifstream("/etc/machine-id") >> machine;
        // Machines without a readable id file all share this fallback, and so the same identifier.
        if (machine.empty()) machine = "unknown-machine";
        // The prefix is part of the hashed text; changing it changes the identifier of every
        // device.
        std::string salted = "klondike-device:" + machine;
        auto digest = Sha256(std::span(reinterpret_cast<const std::uint8_t*>(salted.data()), salted.size()));
        // Keeps the first 16 of the 32 bytes of the SHA-256 digest.
        S().deviceId = ToHex(std::span(digest.data(), 16));
    }
    return S().deviceId;
}

std::string SystemInfo::GraphicsDeviceName() {
    std::lock_guard lock(S().mutex);
    return S().graphics;
}

void SystemInfo::SetGraphicsDeviceName(std::string name) {
    std::lock_guard lock(S().mutex);
    S().graphics = std::move(name);
}

void Clipboard::SetText(std::string text) {
    std::lock_guard lock(S().mutex);
    S().clipboard = std::move(text);
}

std::string Clipboard::GetText() {
    std::lock_guard lock(S().mutex);
    return S().clipboard;
}

} // namespace engine
