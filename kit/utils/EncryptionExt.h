#pragma once

// Small byte and Base64 conversions used by score signing and the request code. Stateless, so
// safe from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class EncryptionExt {
public:
    // Standard Base64 with "+", "/" and "=" fill.
    static std::string ToStringBase64(std::span<const std::uint8_t> bytes);
    // Standard Base64 decode; no value for text that is not valid Base64.
    static std::optional<std::vector<std::uint8_t>> ToBytesFromBase64String(std::string_view s);
    // Every "+" becomes "%2B", then every "/" becomes "%2F"; and back.
    static std::string ToUrlFriendly(std::string_view s);
    static std::string FromUrlFriendly(std::string_view s);
    // UTF-8 encode and decode (texts are UTF-8 already, so these copy the bytes).
    static std::vector<std::uint8_t> FromStringToBytes(std::string_view s);
    static std::string FromBytesToString(std::span<const std::uint8_t> bytes);
};

// The ASCII bytes of a UTF-8 text: every character outside ASCII becomes one "?" (two for a
// character outside the basic plane, as a UTF-16 text would have two units), as the platform's
// ASCII encoder does.
std::string ToAsciiBytes(std::string_view utf8);

// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace kit
