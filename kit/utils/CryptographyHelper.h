#pragma once

// Symmetric string encryption (AES-256-CBC, key = SHA-256 of the passphrase, zero IV, PKCS#7,
// Base64 text), a Base64 form that can travel in a URL path, an upper-case MD5 digest, and the
// reversible scrambler with which the kit keeps stored constants (the platform credentials)
// unreadable at rest. The primitives come from engine/crypto (OpenSSL).
//
// The zero IV makes equal texts encrypt equally under one passphrase; that is what the callers rely
// on, so this is a scrambler for stored values, not protection for messages.
//
// Decryption never throws: a text that is not Base64, a wrong passphrase or a damaged ciphertext
// gives no value.

#include <optional>
#include <string>
#include <string_view>

namespace kit {

class CryptographyHelper {
public:
    static std::string EncryptString(std::string_view plainText, std::string_view password);
    static std::optional<std::string> DecryptString(std::string_view cipherText, std::string_view password);
    // With the deployment's built-in passphrase (a setting, see DeploymentSecrets).
    static std::string EncryptString(std::string_view plainText);
    static std::optional<std::string> DecryptString(std::string_view cipherText);
    static std::string Encrypt(std::string_view s) { return EncryptString(s); }
    static std::optional<std::string> Decrypt(std::string_view s) { return DecryptString(s); }

    // Standard Base64 of the UTF-8 bytes with every "/" written as "-"; and back.
    static std::string ToBase64(std::string_view str);
    static std::optional<std::string> FromBase64(std::string_view s);

    // MD5 of the ASCII bytes of the text as 32 upper-case hexadecimal digits.
    static std::string CalculateMD5Hash(std::string_view input);

    // The scrambler, keyed with the deployment's scrambler key (a setting). Meant for non-empty
    // texts: the scrambled form of an empty text does not decode.
    static std::string UselessEncode(std::string_view s);
    static std::optional<std::string> UselessDecode(std::string_view s);
    // The same with an explicit key, for the set-up code that makes the scrambled settings.
    static std::string UselessEncode(std::string_view s, std::string_view key);
    static std::optional<std::string> UselessDecode(std::string_view s, std::string_view key);
};

} // namespace kit
