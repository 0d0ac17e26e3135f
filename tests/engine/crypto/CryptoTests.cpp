#include "engine/crypto/Crypto.h"

#include "tests/engine/crypto/RsaVectors.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

struct DigestCase {
    std::string input;
    const char* expected;
};

} // namespace

// FIPS 180-2 appendix B examples and the one-million-"a" message.
TEST(CryptoDigest, Sha256KnownAnswers) {
    const DigestCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(Sha256(AsBytes(c.input))), c.expected) << c.input.substr(0, 20);
}

// RFC 1321 appendix A.5 test suite.
TEST(CryptoDigest, Md5KnownAnswers) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(Md5(AsBytes(c.input))), c.expected) << c.input;
}

// RFC 4648 section 10.
TEST(CryptoBase64, Rfc4648VectorsBothWays) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
        auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // Bytes that need "+" and "/", and a zero byte in the middle.
    const Bytes raw{0xfb, 0xff, 0x00, 0xfe};
    EXPECT_EQ(Base64Encode(raw), "+/8A/g==");
    EXPECT_EQ(Base64Decode("+/8A/g=="), raw);
}

TEST(CryptoBase64, RejectsMalformedText) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm-v", "Zm9v\n", "=Zg="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

// NIST SP 800-38A F.2.1 / F.2.5: the four-block CBC examples. With PKCS#7 padding a fifth block
// follows, so the first 64 bytes must match the published ciphertext exactly.
TEST(CryptoAes, Sp800_38aCbcVectors) {
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::pair<const char*, const char*> cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (auto [keyHex, cipherHex] : cases) {
        const Bytes key = FromHex(keyHex);
        auto cipher = AesCbcEncrypt(key, iv, plain);
        ASSERT_TRUE(cipher);
        ASSERT_EQ(cipher->size(), 80u);
        EXPECT_EQ(ToHex(std::span(*cipher).first(64)), cipherHex);
        auto back = AesCbcDecrypt(key, iv, *cipher);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(CryptoAes, PaddingAndFailures) {
    const Bytes key(32, 7), iv(16, 0);
    // Empty input still gives one full padding block, and decrypts back to nothing.
    auto empty = AesCbcEncrypt(key, iv, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 16u);
    auto emptyBack = AesCbcDecrypt(key, iv, *empty);
    ASSERT_TRUE(emptyBack);
    EXPECT_TRUE(emptyBack->empty());

    auto cipher = AesCbcEncrypt(key, iv, AsBytes("secret text"));
    ASSERT_TRUE(cipher);
    Bytes otherKey(32, 8);
    // A wrong key almost always breaks the padding; the one-in-256 chance of valid-looking padding is
    // excluded by checking the text too.
    auto wrong = AesCbcDecrypt(otherKey, iv, *cipher);
    EXPECT_TRUE(!wrong || std::string(wrong->begin(), wrong->end()) != "secret text");
    Bytes truncated(cipher->begin(), cipher->end() - 1);
    EXPECT_FALSE(AesCbcDecrypt(key, iv, truncated));
    EXPECT_FALSE(AesCbcEncrypt(Bytes(15, 1), iv, AsBytes("x"))); // bad key size
    EXPECT_FALSE(AesCbcEncrypt(key, Bytes(8, 0), AsBytes("x"))); // bad IV size
}

// The published signatures are deterministic for PKCS#1 v1.5, so signing must reproduce them byte
// for byte, and verification must accept them.
TEST(CryptoRsa, CavsSigGenVectors) {
    auto key = RsaKeyPair::FromComponents(FromHex(cavs::kN), FromHex(cavs::kE), FromHex(cavs::kD));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->Bits(), 2048u);
    const Bytes der = key->PublicKeyDer();
    for (const auto& v : cavs::kSha256) {
        const Bytes msg = FromHex(v.msg);
        auto sig = key->SignSha256(msg);
        ASSERT_TRUE(sig);
        EXPECT_EQ(ToHex(*sig), v.sig);
        EXPECT_TRUE(RsaVerifySha256(der, msg, FromHex(v.sig)));
    }
}

// SubjectPublicKeyInfo for rsaEncryption is fixed framing around the modulus and exponent (RFC 8017
// appendix A.1.1, RFC 5280 section 4.1), so the exported DER of the vector key is known exactly.
TEST(CryptoRsa, PublicKeyExportIsDerSubjectPublicKeyInfo) {
    auto key = RsaKeyPair::FromComponents(FromHex(cavs::kN), FromHex(cavs::kE), FromHex(cavs::kD));
    ASSERT_TRUE(key);
    const std::string expected =
        std::string("30820122300d06092a864886f70d01010105000382010f003082010a0282010100") + cavs::kN + "0203010001";
    EXPECT_EQ(ToHex(key->PublicKeyDer()), expected);
    EXPECT_EQ(key->PublicKeyBase64(), Base64Encode(FromHex(expected)));
}

TEST(CryptoRsa, GeneratedKeySignsAndVerifiesAndRejectsTampering) {
    auto generated = RsaKeyPair::Generate(2048);
    ASSERT_TRUE(generated);
    const RsaKeyPair& key = *generated;
    EXPECT_EQ(key.Bits(), 2048u);
    const std::string text = "amount=12&userId=abc";
    auto sig = key.SignSha256(AsBytes(text));
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->size(), 256u);
    const Bytes der = key.PublicKeyDer();
    EXPECT_TRUE(RsaVerifySha256(der, AsBytes(text), *sig));
    EXPECT_FALSE(RsaVerifySha256(der, AsBytes("amount=13&userId=abc"), *sig));
    Bytes flipped = *sig;
    flipped[100] ^= 1;
    EXPECT_FALSE(RsaVerifySha256(der, AsBytes(text), flipped));
    // Another key's public half does not accept it, and garbage is not a key.
    auto vectorKey = RsaKeyPair::FromComponents(FromHex(cavs::kN), FromHex(cavs::kE), FromHex(cavs::kD));
    EXPECT_FALSE(RsaVerifySha256(vectorKey->PublicKeyDer(), AsBytes(text), *sig));
    EXPECT_FALSE(RsaVerifySha256(AsBytes("not a key"), AsBytes(text), *sig));
    // The Base64 export decodes to the DER that verifies.
    auto decoded = Base64Decode(key.PublicKeyBase64());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, der);
}

TEST(CryptoRsaGenerate, RefusesWeakSizes) {
    EXPECT_FALSE(RsaKeyPair::Generate(1024));
}

TEST(CryptoRandom, GivesRequestedLengthAndVaries) {
    auto a = RandomBytes(32), b = RandomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
}
