#pragma once

// The deployment's secrets: the platform API's Basic credentials (kept scrambled, as the kit and
// the platform client read them), the built-in passphrase of CryptographyHelper::EncryptString and
// the scrambler's key. They are settings, never part of the code or the repository: they live in
// "secrets.json" in the app's data folder, readable by the user only. A development install has
// none, so the first run generates random ones there (the local platform sandbox reads the same
// file). A real deployment writes its own file before the first start.
//
// None of these values is ever logged.

#include <filesystem>
#include <optional>
#include <string>

namespace kit {

struct DeploymentSecrets {
    std::string authName;             // scrambled with scramblerKey
    std::string authPass;             // scrambled with scramblerKey
    std::string encryptionPassphrase; // 33 characters
    std::string scramblerKey;         // 12 characters

    // The secrets of this run: loaded from DefaultFile() on first use, which is generated when
    // absent. When the file cannot be read or written, a random set is used for this run only and
    // a console error says so (requests needing the credentials will then be refused).
    static DeploymentSecrets Current();
    // Replaces the secrets of this run (tests; a host program that gets them elsewhere). No value
    // drops them, so the next Current() reads the file again.
    static void SetCurrent(std::optional<DeploymentSecrets> secrets);

    static std::filesystem::path DefaultFile();
    // Reads the file; when it does not exist, generates a fresh set and writes it (mode 0600).
    // No value when the file exists but is not a valid secrets file, or cannot be written; `error`
    // then says why (never with a value in it).
    static std::optional<DeploymentSecrets> LoadOrCreate(const std::filesystem::path& file,
                                                         std::string* error = nullptr);
    // A fresh random set (credentials scrambled with its own key).
    static DeploymentSecrets Generate();
};

} // namespace kit
