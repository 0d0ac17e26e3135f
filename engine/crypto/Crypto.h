#pragma once

// Thin wrappers over OpenSSL 3 for the few primitives the game needs. Nothing here is home-made
// cryptography: every operation is one EVP call sequence. No function throws; failures come back
// as empty optionals or false.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

// View any byte-like buffer (text included) as bytes.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);

// Lower-case hexadecimal, two digits per byte.
std::string ToHex(std::span<const std::uint8_t> data);

// Standard Base64 (RFC 4648 alphabet with "+", "/" and "=" padding, no line breaks).
std::string Base64Encode(std::span<const std::uint8_t> data);
// Strict decode: the length must be a multiple of 4, only the standard alphabet, padding only at
// the end. Anything else gives no value.
std::optional<Bytes> Base64Decode(std::string_view text);

// AES in CBC mode with PKCS#7 padding. The key is 16, 24 or 32 bytes (AES-128/192/256), the IV 16.
// Decryption gives no value for a wrong key size, a damaged ciphertext or bad padding.
std::optional<Bytes> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                   std::span<const std::uint8_t> plain);
std::optional<Bytes> AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                   std::span<const std::uint8_t> cipher);

// Cryptographically strong random bytes from OpenSSL's generator.
std::optional<Bytes> RandomBytes(std::size_t count);

// An RSA key pair. Generation is slow (tens to hundreds of milliseconds), so callers run it off the
// main thread. The object is movable, not copyable; its methods are safe to call from any thread
// once it exists, since OpenSSL keys are read-only after generation.
class RsaKeyPair {
public:
    RsaKeyPair(RsaKeyPair&&) noexcept;
    RsaKeyPair& operator=(RsaKeyPair&&) noexcept;
    ~RsaKeyPair();

    static std::optional<RsaKeyPair> Generate(unsigned bits = 2048);
    // A key from its modulus, public and private exponents (big-endian unsigned integers), as
    // published test vectors give them.
    static std::optional<RsaKeyPair> FromComponents(std::span<const std::uint8_t> n, std::span<const std::uint8_t> e,
                                                    std::span<const std::uint8_t> d);

    unsigned Bits() const;
    // The public key as DER SubjectPublicKeyInfo, and that DER in standard Base64.
    Bytes PublicKeyDer() const;
    std::string PublicKeyBase64() const;

    // PKCS#1 v1.5 signature over the SHA-256 digest of the data.
    std::optional<Bytes> SignSha256(std::span<const std::uint8_t> data) const;

private:
    struct Impl;
    explicit RsaKeyPair(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// Checks a PKCS#1 v1.5 SHA-256 signature against a DER SubjectPublicKeyInfo RSA key.
bool RsaVerifySha256(std::span<const std::uint8_t> publicKeyDer, std::span<const std::uint8_t> data,
                     std::span<const std::uint8_t> signature);

} // namespace engine
