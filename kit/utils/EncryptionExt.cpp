/*
 * Converts between texts, bytes and Base64, and holds the two text helpers ToAsciiBytes and
 * ReplaceAll. The URL forms are two ReplaceAll passes in a row.
 */
#include "kit/utils/EncryptionExt.h"

#include "engine/crypto/Crypto.h"

namespace kit {

std::string EncryptionExt::ToStringBase64(std::span<const std::uint8_t> bytes) {
    return engine::Base64Encode(bytes);
}

std::optional<std::vector<std::uint8_t>> EncryptionExt::ToBytesFromBase64String(std::string_view s) {
    return engine::Base64Decode(s);
}

std::string EncryptionExt::ToUrlFriendly(std::string_view s) {
    // Base64 contains no "%", so for such text FromUrlFriendly restores the input exactly.
    return ReplaceAll(ReplaceAll(s, "+", "%2B"), "/", "%2F");
}

std::string EncryptionExt::FromUrlFriendly(std::string_view s) {
    return ReplaceAll(ReplaceAll(s, "%2B", "+"), "%2F", "/");
}

std::vector<std::uint8_t> EncryptionExt::FromStringToBytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string EncryptionExt::FromBytesToString(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

std::string ToAsciiBytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The lead byte tells how long the sequence should be; a stray continuation byte counts as
        // one.
        std::size_t len = c >= 0xF0 && c <= 0xF7 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::size_t n = 1;
        while (n < len && i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        // Only continuation bytes really present were counted, so a four-byte sequence cut short
        // gives one "?" and the next character is still read from its own start.
        out.append(len == 4 && n == 4 ? 2 : 1, '?');
        i += n;
    }
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty pattern would match at every position without moving on, and the loop would not
    // end.
    if (from.empty()) return std::string(text);
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "aa" to "b" turns "aaa" into "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace kit
