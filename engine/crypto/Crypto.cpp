/*
 * Hashes, encodes, encrypts and signs byte buffers through OpenSSL, turning its C return codes
 * into optionals or false. Contexts and keys sit in unique_ptrs with matching free functions, so
 * an early return on failure releases them. Encryption and decryption share one routine, as do the
 * two hashes. A key pair is generated or built from its numbers, then signs data; its DER public
 * key is what the verifying function takes.
 */
#include "engine/crypto/Crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>

namespace engine {
namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// N must be the digest length of md, 32 for SHA-256 and 16 for MD5: EVP_Digest writes the full
// digest into out without being told its size.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(const EVP_MD* md, std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, N> out{};
    unsigned len = 0;
    // EVP_Digest cannot fail for these fixed algorithms short of memory exhaustion; the zeroed
    // array is then the (unusable) result rather than garbage.
    EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr);
    return out;
}

const EVP_CIPHER* AesCbcFor(std::size_t keySize) {
    switch (keySize) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

// One path for both directions, since the EVP calls take the direction as a flag. The size limit
// keeps the input plus a block of padding inside the int lengths OpenSSL uses.
std::optional<Bytes> AesCbc(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                            std::span<const std::uint8_t> in) {
    const EVP_CIPHER* cipher = AesCbcFor(key.size());
    if (!cipher || iv.size() != 16 || in.size() > static_cast<std::size_t>(INT_MAX - 32)) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // PKCS#7 adds 1 to 16 bytes: 20 bytes of plaintext become 32, and 16 also become 32, with a
    // whole block of padding. Decryption yields less than its input, so the same buffer size
    // serves both ways.
    Bytes out(in.size() + 16);
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) != 1) return std::nullopt;
    total = len;
    // Writes the last block after what Update produced. When decrypting, this is where wrong
    // padding shows up, and the bytes already in out are then discarded.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
    total += len;
    out.resize(static_cast<std::size_t>(total));
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> data) {
    return Digest<32>(EVP_sha256(), data);
}

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
    return Digest<16>(EVP_md5(), data);
}

std::string ToHex(std::span<const std::uint8_t> data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    // Every started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // NUL, hence the extra one. For 5 bytes: 4 * (7 / 3) + 1 = 9 reserved, 8 written, and the
    // resize drops the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return Bytes{};
    // Counts at most two closing '='. The loop then refuses any other '=', so "AB=C" (pad 1, index
    // 2 still checked) and "====" fail. It also stops whitespace, which EVP_DecodeBlock would trim
    // by itself.
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (!IsBase64Char(text[i])) return std::nullopt;
    // EVP_DecodeBlock writes 3 bytes per 4 characters, counting padding as zero bits. "QQ=="
    // decodes to 3 bytes, and removing pad = 2 leaves the single byte 'A'.
    Bytes out(text.size() / 4 * 3);
    int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

std::optional<Bytes> AesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                   std::span<const std::uint8_t> plain) {
    return AesCbc(true, key, iv, plain);
}

std::optional<Bytes> AesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                   std::span<const std::uint8_t> cipher) {
    // Padded CBC ciphertext is a whole number of blocks and at least one, even for an empty
    // plaintext.
    if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
    return AesCbc(false, key, iv, cipher);
}

std::optional<Bytes> RandomBytes(std::size_t count) {
    Bytes out(count);
    if (count > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    // A count of 0 skips the generator and returns an empty buffer, which differs from the empty
    // optional of a failure.
    if (count && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return out;
}

// Defined here so the header needs no OpenSSL types. The move operations and destructor have to
// follow it, because unique_ptr needs the complete Impl to delete it.
struct RsaKeyPair::Impl {
    Pkey key;
};

RsaKeyPair::RsaKeyPair(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
RsaKeyPair::RsaKeyPair(RsaKeyPair&&) noexcept = default;
RsaKeyPair& RsaKeyPair::operator=(RsaKeyPair&&) noexcept = default;
RsaKeyPair::~RsaKeyPair() = default;

std::optional<RsaKeyPair> RsaKeyPair::Generate(unsigned bits) {
    // Below 2048 bits RSA is not considered safe any more; refuse rather than hand out weak keys.
    if (bits < 2048 || bits > 16384) return std::nullopt;
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1) return std::nullopt;
    if (EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) != 1) return std::nullopt;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &raw) != 1) return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->key.reset(raw);
    return RsaKeyPair(std::move(impl));
}

std::optional<RsaKeyPair> RsaKeyPair::FromComponents(std::span<const std::uint8_t> n, std::span<const std::uint8_t> e,
                                                     std::span<const std::uint8_t> d) {
    if (n.empty() || e.empty() || d.empty()) return std::nullopt;
    // BN_clear_free wipes a number before freeing it, which matters for the private exponent d.
    struct BnFree {
        void operator()(BIGNUM* b) const { BN_clear_free(b); }
    };
    using Bn = std::unique_ptr<BIGNUM, BnFree>;
    auto toBn = [](std::span<const std::uint8_t> v) {
        return Bn(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr));
    };
    Bn bn = toBn(n), be = toBn(e), bd = toBn(d);
    if (!bn || !be || !bd) return std::nullopt;
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, be.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, bd.get()) != 1)
        return std::nullopt;
    // The builder only refers to the pushed numbers, so they must live until this call copies them
    // into the parameter array.
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->key.reset(raw);
    return RsaKeyPair(std::move(impl));
}

unsigned RsaKeyPair::Bits() const {
    return static_cast<unsigned>(EVP_PKEY_get_bits(_impl->key.get()));
}

Bytes RsaKeyPair::PublicKeyDer() const {
    // A null buf makes i2d_PUBKEY allocate the memory itself, so it has to go back through
    // OPENSSL_free after the copy.
    unsigned char* buf = nullptr;
    int n = i2d_PUBKEY(_impl->key.get(), &buf);
    if (n <= 0) return {};
    Bytes out(buf, buf + n);
    OPENSSL_free(buf);
    return out;
}

std::string RsaKeyPair::PublicKeyBase64() const {
    return Base64Encode(PublicKeyDer());
}

std::optional<Bytes> RsaKeyPair::SignSha256(std::span<const std::uint8_t> data) const {
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr; // owned by ctx
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha256(), nullptr, _impl->key.get()) != 1) return std::nullopt;
    // The init call creates pctx, so the padding can be set only after it, and before signing.
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return std::nullopt;
    std::size_t len = 0;
    // With a null buffer this only reports the largest signature size, 256 bytes for a 2048-bit
    // key; the second call signs and sets the real length.
    if (EVP_DigestSign(ctx.get(), nullptr, &len, data.data(), data.size()) != 1) return std::nullopt;
    Bytes sig(len);
    if (EVP_DigestSign(ctx.get(), sig.data(), &len, data.data(), data.size()) != 1) return std::nullopt;
    sig.resize(len);
    return sig;
}

bool RsaVerifySha256(std::span<const std::uint8_t> publicKeyDer, std::span<const std::uint8_t> data,
                     std::span<const std::uint8_t> signature) {
    if (publicKeyDer.size() > static_cast<std::size_t>(LONG_MAX)) return false;
    const unsigned char* p = publicKeyDer.data();
    Pkey key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKeyDer.size())));
    // A key of another type, such as elliptic curve, would parse too, but the PKCS#1 padding below
    // applies to RSA only.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return false;
    MdCtx ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1) return false;
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return false;
    // 1 means a match; 0 (wrong signature) and negative values (an error) both become false.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

} // namespace engine
