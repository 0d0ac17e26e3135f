/*
 * Turns strings into encrypted Base64 text and back, and builds the scrambler on top of that.
 * Encoding writes the bytes as a decimal list, applies ToBase64 and encrypts; decoding undoes
 * these steps in reverse and stops with no value at the first one that fails. Overloads without a
 * key take it from the current deployment secrets on each call. The derived keys are the only
 * state kept here, shared by all calls under a mutex.
 */
#include "kit/utils/CryptographyHelper.h"

#include "engine/crypto/Crypto.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/EncryptionExt.h"

#include <array>
#include <map>
#include <mutex>

namespace kit {
namespace {

// Key derivation runs once per passphrase and run; later calls reuse the derived key.
const std::array<std::uint8_t, 32>& KeyFor(std::string_view password) {
    static std::mutex mutex;
    // Entries are never erased and map nodes do not move, so the returned reference stays valid
    // after the lock is released. The transparent comparator lets find take the string_view
    // without building a string.
    static std::map<std::string, std::array<std::uint8_t, 32>, std::less<>> encryptors;
    std::lock_guard lock(mutex);
    auto it = encryptors.find(password);
    if (it == encryptors.end())
        it = encryptors.emplace(std::string(password), engine::Sha256(engine::AsBytes(password))).first;
    return it->second;
}

constexpr std::array<std::uint8_t, 16> kZeroIv{};

} // namespace

std::string CryptographyHelper::EncryptString(std::string_view plainText, std::string_view password) {
    auto cipher = engine::AesCbcEncrypt(KeyFor(password), kZeroIv, engine::AsBytes(plainText));
    // A failed encryption comes out as an empty string. Successful output is not empty, because
    // the padding adds a block even to an empty text.
    return cipher ? engine::Base64Encode(*cipher) : std::string();
}

std::optional<std::string> CryptographyHelper::DecryptString(std::string_view cipherText, std::string_view password) {
    auto cipher = engine::Base64Decode(cipherText);
    if (!cipher) return std::nullopt;
    auto plain = engine::AesCbcDecrypt(KeyFor(password), kZeroIv, *cipher);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

std::string CryptographyHelper::EncryptString(std::string_view plainText) {
    return EncryptString(plainText, DeploymentSecrets::Current().encryptionPassphrase);
}

std::optional<std::string> CryptographyHelper::DecryptString(std::string_view cipherText) {
    return DecryptString(cipherText, DeploymentSecrets::Current().encryptionPassphrase);
}

std::string CryptographyHelper::ToBase64(std::string_view str) {
    // Standard Base64 has no "-" of its own, so FromBase64 can turn each one back into "/" without
    // ambiguity. "+" and "=" stay as they are.
    return ReplaceAll(engine::Base64Encode(engine::AsBytes(str)), "/", "-");
}

std::optional<std::string> CryptographyHelper::FromBase64(std::string_view s) {
    auto bytes = engine::Base64Decode(ReplaceAll(s, "-", "/"));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string CryptographyHelper::CalculateMD5Hash(std::string_view input) {
    std::string hex = engine::ToHex(engine::Md5(engine::AsBytes(ToAsciiBytes(input))));
    for (char& c : hex)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return hex;
}

std::string CryptographyHelper::UselessEncode(std::string_view s) {
    return UselessEncode(s, DeploymentSecrets::Current().scramblerKey);
}

std::optional<std::string> CryptographyHelper::UselessDecode(std::string_view s) {
    return UselessDecode(s, DeploymentSecrets::Current().scramblerKey);
}

std::string CryptographyHelper::UselessEncode(std::string_view s, std::string_view key) {
    // "AB" becomes the list "65;66", then "NjU7NjY=" in Base64, and that text is encrypted.
    std::string list;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i) list.push_back(';');
        // The unsigned cast keeps bytes above 127 positive; a minus sign would be refused when
        // decoding.
        list += std::to_string(static_cast<unsigned char>(s[i]));
    }
    return EncryptString(ToBase64(list), key);
}

std::optional<std::string> CryptographyHelper::UselessDecode(std::string_view s, std::string_view key) {
    auto decrypted = DecryptString(s, key);
    if (!decrypted) return std::nullopt;
    auto list = FromBase64(*decrypted);
    if (!list) return std::nullopt;
    std::string out;
    std::size_t start = 0;
    // The loop ends after the item that has no ";" behind it, so a trailing ";" leaves one more,
    // empty item and the whole text is refused.
    for (;;) {
        std::size_t end = list->find(';', start);
        std::string_view item =
            std::string_view(*list).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Every item must be a decimal byte value; an empty item (the empty text's form) is not.
        if (item.empty() || item.size() > 3) return std::nullopt;
        // With at most three digits the value cannot pass 999, so the sum cannot overflow before
        // the range check.
        int value = 0;
        for (char c : item) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return std::nullopt;
        out.push_back(static_cast<char>(value));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

} // namespace kit
