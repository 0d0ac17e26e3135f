/*
 * Checks the text encodings, the encryption helpers, the address builder and the secrets file that
 * a deployment creates on its first run. The parts build on each other: scrambling is AES over
 * path-safe Base64, and the secrets file keeps its login name and password in scrambled form, so
 * the secrets tests decode them with CryptographyHelper. Known results pin the formats, because
 * text written earlier has to stay readable. The current secrets are static, so a test that needs
 * them read from a file has to drop them first.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "kit/utils/CryptographyHelper.h"
#include "kit/settings/DeploymentSecrets.h"
#include "kit/utils/EncryptionExt.h"
#include "kit/net/UrlBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

using namespace kit;

namespace {
// The braces pick the constructor that takes a pair of iterators, because iterators do not convert
// to bytes. The length comes from the view, so no terminating zero is added.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}
} // namespace

// Base64 turns three bytes into four characters: six bytes need no padding, while two bytes end in
// one equals sign.
TEST(EncryptionExt, Base64AndUrlFriendlyForms) {
    EXPECT_EQ(EncryptionExt::ToStringBase64(Bytes("foobar")), "Zm9vYmFy");
    EXPECT_EQ(EncryptionExt::ToStringBase64(Bytes("fo")), "Zm8=");
    EXPECT_EQ(EncryptionExt::ToBytesFromBase64String("Zm8="), Bytes("fo"));
    // Missing padding is refused with an empty result; it is not filled in.
    EXPECT_FALSE(EncryptionExt::ToBytesFromBase64String("Zm8"));
    // Just + and / are escaped. The equals sign stays, so this is not a full percent-encoding.
    EXPECT_EQ(EncryptionExt::ToUrlFriendly("a+b/c="), "a%2Bb%2Fc=");
    EXPECT_EQ(EncryptionExt::FromUrlFriendly("a%2Bb%2Fc="), "a+b/c=");
    EXPECT_EQ(EncryptionExt::ToUrlFriendly("++//"), "%2B%2B%2F%2F");
    EXPECT_EQ(EncryptionExt::FromBytesToString(EncryptionExt::FromStringToBytes("žluť 1")), "žluť 1");
}

TEST(CryptographyHelper, Md5IsUpperCaseHexOfAsciiBytes) {
    EXPECT_EQ(CryptographyHelper::CalculateMD5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(CryptographyHelper::CalculateMD5Hash(""), "D41D8CD98F00B204E9800998ECF8427E");
    // Characters outside ASCII hash as "?" (one per character, not per UTF-8 byte).
    EXPECT_EQ(CryptographyHelper::CalculateMD5Hash("é"), CryptographyHelper::CalculateMD5Hash("?"));
    // The characters é and € give one question mark each. The emoji lies above U+FFFF and takes
    // two UTF-16 units, so it gives two, which makes four in all.
    EXPECT_EQ(ToAsciiBytes("aé€😀b"), "a???"
                                     "?b");
}

// The question marks are written as \x3f because two of them followed by > form a trigraph, which
// some language modes replace with a brace. Three bytes of 0x3f split into the six-bit values 15,
// 51, 60 and 63, that is P, z, 8 and /; with > as the last byte the final value is 62, which is +.
TEST(CryptographyHelper, PathSafeBase64) {
    // "?" "?" ">" encodes to "Pz8+" and three "?" to "Pz8/": the "/" becomes "-", "+" stays.
    const std::string q3 = "\x3f\x3f\x3f", q2gt = "\x3f\x3f>";
    EXPECT_EQ(CryptographyHelper::ToBase64(q3), "Pz8-");
    EXPECT_EQ(CryptographyHelper::ToBase64(q2gt), "Pz8+");
    EXPECT_EQ(CryptographyHelper::FromBase64("Pz8-"), q3);
    // The decoder takes / as well as -, so ordinary Base64 can be read too.
    EXPECT_EQ(CryptographyHelper::FromBase64("Pz8/"), q3);
    EXPECT_FALSE(CryptographyHelper::FromBase64("P!8-"));
}

// Pins the stored format. Any change to the key derivation, mode, padding or Base64 form would
// make existing encrypted text unreadable, and the fixed result below would catch it.
TEST(CryptographyHelper, EncryptStringIsDeterministicAesOfTheSha256Key) {
    const std::string c1 = CryptographyHelper::EncryptString("hello world", "pass phrase");
    // AES-256-CBC with key SHA-256("pass phrase") and a zero IV, as the openssl command line gives it.
    EXPECT_EQ(c1, "hZ/r3dZXh/54unNpgbOJUg==");
    // The same text and passphrase give the same result, which the scrambler tests rely on when
    // they compare encrypted strings directly.
    EXPECT_EQ(c1, CryptographyHelper::EncryptString("hello world", "pass phrase"));
    EXPECT_NE(c1, CryptographyHelper::EncryptString("hello world", "pass phrasf"));
    // One block of PKCS#7-padded text: 16 bytes, 24 Base64 characters.
    EXPECT_EQ(c1.size(), 24u);
    EXPECT_EQ(CryptographyHelper::DecryptString(c1, "pass phrase"), "hello world");
    // A wrong key usually shows up as bad padding, but by chance the padding can look valid and
    // garbage comes out. Both outcomes are accepted, as long as the original text is not returned.
    auto wrong = CryptographyHelper::DecryptString(c1, "other");
    EXPECT_TRUE(!wrong || *wrong != "hello world");
    // Two refusals at different stages: the first text is not Base64 at all, while the second
    // decodes properly to three bytes and then fails because AES needs blocks of 16.
    EXPECT_FALSE(CryptographyHelper::DecryptString("not base64!", "pass phrase"));
    EXPECT_FALSE(CryptographyHelper::DecryptString("Zm9v", "pass phrase")); // not a whole block
}

// UselessEncode writes the bytes as decimal numbers joined by semicolons, turns that list into
// path-safe Base64 and encrypts it with the key; UselessDecode goes back the same way. The bad
// lists below are encoded and encrypted correctly, so it is the check of the list that refuses
// them: empty items, letters, and numbers above 255.
TEST(CryptographyHelper, ScramblerRoundTripsAndRefusesForeignInput) {
    const std::string key = "k3y!with;pun";
    // The samples include bytes above 127, a zero byte, which must not end the text, and a length
    // well beyond one AES block. The zero byte is built by count, because a literal would stop at
    // it.
    for (std::string s : {std::string("a"), std::string("user:name"), std::string("Ünïcödé ✓"),
                          std::string(1, '\0') + "x", std::string(300, 'z')}) {
        std::string scrambled = CryptographyHelper::UselessEncode(s, key);
        EXPECT_EQ(CryptographyHelper::UselessDecode(scrambled, key), s);
        // As with DecryptString, a foreign key may happen to produce something, so only getting
        // the original back counts as a failure.
        auto other = CryptographyHelper::UselessDecode(scrambled, "another key!");
        EXPECT_TRUE(!other || *other != s);
    }
    // The scrambled form is the key's AES of the path-safe Base64 of "97;98".
    EXPECT_EQ(CryptographyHelper::UselessEncode("ab", key),
              CryptographyHelper::EncryptString(CryptographyHelper::ToBase64("97;98"), key));
    // The empty text's form holds an empty item and does not decode.
    EXPECT_FALSE(CryptographyHelper::UselessDecode(CryptographyHelper::UselessEncode("", key), key));
    // Lists that are not decimal bytes are refused.
    for (const char* list : {"97;;98", "97;256", "97;x", "97;", "1000"})
        EXPECT_FALSE(CryptographyHelper::UselessDecode(
            CryptographyHelper::EncryptString(CryptographyHelper::ToBase64(list), key), key))
            << list;
}

// A parameter with an empty value is left out. The question mark depends on what remains: with b
// as the one parameter and no value, the address ends at the path, just as with null or an empty
// list.
TEST(UrlBuilder, BuildsPathAndEncodedQuery) {
    const std::string base = "https://api.example.com/v2";
    EXPECT_EQ(UrlBuilder::Build(base, "status", nullptr), base + "/status");
    EXPECT_EQ(UrlBuilder::Build(base, "status", UrlParams{}), base + "/status");
    EXPECT_EQ(UrlBuilder::Build(base, "status", UrlParams{{"a", "1 2"}, {"b", ""}}), base + "/status?a=1%202");
    EXPECT_EQ(UrlBuilder::Build(base, "status", UrlParams{{"b", ""}}), base + "/status");
    // Order kept; reserved and non-ASCII characters percent-encoded in keys and values alike.
    EXPECT_EQ(UrlBuilder::Build(base, "s", UrlParams{{"z", "1"}, {"k&=", "a/b?c+d~e_f.g-h"}, {"u", "é"}}),
              base + "/s?z=1&k%26%3D=a%2Fb%3Fc%2Bd~e_f.g-h&u=%C3%A9");
    // The flag asks for a leading & so that the result can be added to an existing query. With
    // nothing to add the result is empty, without a stray &.
    EXPECT_EQ(UrlBuilder::ToParamsString(UrlParams{{"a", "x"}}, true), "&a=x");
    EXPECT_EQ(UrlBuilder::ToParamsString(UrlParams{}, true), "");
    EXPECT_EQ(UrlBuilder::ToParamsString(nullptr, true), "");
    EXPECT_EQ(UrlBuilder::ToParamsString(UrlParams{{"a", "x"}, {"b", "y"}}, false), "a=x&b=y");
}

class DeploymentSecretsTest : public ::testing::Test {
protected:
    // Each call empties the folder before returning it, so a test should call this once and keep
    // the result. The first-run test calls it a second time on purpose to get an empty folder,
    // which also deletes the file it wrote before. The test's name in the path keeps tests apart.
    std::filesystem::path Dir() {
        auto dir =
            engine::Paths::DataDir() / "secrets-test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
};

// Starts with neither the file nor its parent folder, so LoadOrCreate has to make both.
TEST_F(DeploymentSecretsTest, FirstRunGeneratesPrivateFileThatLaterRunsRead) {
    const auto file = Dir() / "sub" / "secrets.json";
    std::string error;
    auto first = DeploymentSecrets::LoadOrCreate(file, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->scramblerKey.size(), 12u);
    EXPECT_EQ(first->encryptionPassphrase.size(), 33u);
    // The login name and password are stored scrambled with the key from the same file, so they
    // have to be decoded before their length means anything.
    auto name = CryptographyHelper::UselessDecode(first->authName, first->scramblerKey);
    auto pass = CryptographyHelper::UselessDecode(first->authPass, first->scramblerKey);
    ASSERT_TRUE(name && pass);
    EXPECT_FALSE(name->empty());
    EXPECT_GE(pass->size(), 16u);
    // The mask removes the file type bits from st_mode and leaves the permissions, which have to
    // be read and write for the owner alone.
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // New secrets are random, so four equal values show that the second call read the file and did
    // not generate it again.
    auto second = DeploymentSecrets::LoadOrCreate(file, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->authName, first->authName);
    EXPECT_EQ(second->authPass, first->authPass);
    EXPECT_EQ(second->encryptionPassphrase, first->encryptionPassphrase);
    EXPECT_EQ(second->scramblerKey, first->scramblerKey);

    // Two fresh installs do not share secrets.
    auto other = DeploymentSecrets::LoadOrCreate(Dir() / "secrets.json");
    ASSERT_TRUE(other);
    EXPECT_NE(other->scramblerKey, first->scramblerKey);
    EXPECT_NE(other->encryptionPassphrase, first->encryptionPassphrase);
}

// The error has to name the field at fault, here the empty authPass, without quoting values from
// the file, since error texts may end up in logs.
TEST_F(DeploymentSecretsTest, BrokenFileIsReportedWithoutItsContent) {
    const auto file = Dir() / "secrets.json";
    std::ofstream(file)
        << R"({"authName": "x", "authPass": "", "encryptionPassphrase": "SECRETVALUE", "scramblerKey": "k"})";
    std::string error;
    EXPECT_FALSE(DeploymentSecrets::LoadOrCreate(file, &error));
    EXPECT_NE(error.find("authPass"), std::string::npos);
    EXPECT_EQ(error.find("SECRETVALUE"), std::string::npos);
    // Opening the stream again truncates the file, so nothing of the earlier JSON remains. Text
    // that does not parse is a failure too, and is not treated as a first run.
    std::ofstream(file) << "not json";
    EXPECT_FALSE(DeploymentSecrets::LoadOrCreate(file, &error));
}

TEST_F(DeploymentSecretsTest, FileReadableByOthersIsNarrowedWithAWarningThatNamesOnlyTheFile) {
    const auto dir = Dir();
    const auto file = dir / "secrets.json";
    ASSERT_TRUE(DeploymentSecrets::LoadOrCreate(file));
    // The text is kept to show at the end that narrowing the permissions did not rewrite the file.
    std::ifstream in(file);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Loads the file a second time and copies the result, which gives the values to search the log
    // lines for.
    const DeploymentSecrets written = *DeploymentSecrets::LoadOrCreate(file);
    struct Case {
        mode_t mode;
        bool warned;
    };
    // A warning is due as soon as any bit outside 0600 is set. That includes 0700, where nobody
    // else gains access but the owner's execute bit is one too many. 0400 is narrower than 0600
    // and passes quietly.
    const Case cases[] = {{0600, false}, {0400, false}, {0640, true}, {0644, true},
                          {0604, true},  {0666, true},  {0700, true}, {0777, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        std::vector<std::string> lines;
        // Created anew in each pass together with its vector, so a pass counts its own lines and
        // no earlier ones.
        engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
        std::string error;
        auto read = DeploymentSecrets::LoadOrCreate(file, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->authPass, written.authPass);
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The permissions are masked, not set to 0600: 0777 becomes 0600, while 0400 stays 0400,
        // so a file that is read-only for its owner does not become writable.
        EXPECT_EQ(st.st_mode & 0777, c.mode & 0600);
        // Asserted, not just expected, because the checks below read lines[0].
        ASSERT_EQ(lines.size(), c.warned ? 1u : 0u);
        if (!c.warned) continue;
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
        for (const std::string* value :
             {&written.authName, &written.authPass, &written.encryptionPassphrase, &written.scramblerKey})
            EXPECT_EQ(lines[0].find(*value), std::string::npos) << "a secret value reached the log";
    }
    std::ifstream again(file);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), content);
}

// The calls without a key must give the same result as those with the matching field of the
// current secrets: the passphrase for encryption, the scrambler key for scrambling.
TEST_F(DeploymentSecretsTest, BuiltInPassphraseAndScramblerUseTheCurrentSecrets) {
    DeploymentSecrets s;
    s.encryptionPassphrase = "p-33-characters-long-passphrase!!";
    s.scramblerKey = "scrambler-k!";
    s.authName = CryptographyHelper::UselessEncode("user", s.scramblerKey);
    s.authPass = CryptographyHelper::UselessEncode("pass", s.scramblerKey);
    // The current secrets are static and stay set when this test ends, so the last test in the
    // file drops them before it starts.
    DeploymentSecrets::SetCurrent(s);
    EXPECT_EQ(CryptographyHelper::EncryptString("text"),
              CryptographyHelper::EncryptString("text", s.encryptionPassphrase));
    EXPECT_EQ(CryptographyHelper::Decrypt(CryptographyHelper::Encrypt("text")), "text");
    EXPECT_EQ(CryptographyHelper::UselessDecode(s.authName), "user");
    EXPECT_EQ(CryptographyHelper::UselessEncode("pass"), s.authPass);
}

TEST(UrlBuilder, ApiBaseUrlFallsBackToTheDeploymentDefault) {
    engine::Engine engine;
    UrlBuilder::SetApiBaseUrlDefault("https://api.example.test/game");
    EXPECT_EQ(UrlBuilder::ApiBaseUrl(), "https://api.example.test/game");
    // This form of Build takes no base address and uses ApiBaseUrl, here the default set above.
    EXPECT_EQ(UrlBuilder::Build("status", UrlParams{{"userId", "a b"}}),
              "https://api.example.test/game/status?userId=a%20b");
}

// A broken file must not stop the program: Current logs one line and goes on with generated
// secrets. TX_DATA_DIR has to be set when the test starts, because a std::string cannot be made
// from a null pointer.
TEST_F(DeploymentSecretsTest, CurrentFallsBackToRandomSecretsWhenTheFileIsBroken) {
    // A data folder of its own, so tests running beside this one never see the broken file; the
    // secrets an earlier test of this process set are dropped so the file is read.
    const std::string dataDir = std::getenv("TX_DATA_DIR");
    // A destructor puts the variable back and drops the fallback secrets even when an assertion
    // leaves the test early. It holds the old value as a string, because the pointer from getenv
    // may not survive setenv.
    struct Restore {
        std::string dir;
        ~Restore() {
            setenv("TX_DATA_DIR", dir.c_str(), 1);
            DeploymentSecrets::SetCurrent(std::nullopt);
        }
    } restore{dataDir};
    // Dir() is evaluated before setenv changes the variable, so the new data folder is created
    // inside the old one.
    setenv("TX_DATA_DIR", Dir().c_str(), 1);
    DeploymentSecrets::SetCurrent(std::nullopt);
    // Asked for after the switch, so that the broken file lands in this test's folder and not in
    // the shared one.
    const auto file = DeploymentSecrets::DefaultFile();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"authName": "LEAKME", "authPass": ""})";
    chmod(file.c_str(), 0600); // private, so the one line is about the content
    std::vector<std::string> lines;
    engine::ScopedLogSink sink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    DeploymentSecrets current = DeploymentSecrets::Current();
    std::filesystem::remove(file);
    // The fallback has the shape of generated secrets: a key of 12 characters and a login name
    // that decodes with it.
    EXPECT_EQ(current.scramblerKey.size(), 12u);
    EXPECT_TRUE(CryptographyHelper::UselessDecode(current.authName, current.scramblerKey));
    // One line in all, so the problem is reported once. The assertion also guards the reads of
    // lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[DeploymentSecrets]"), std::string::npos);
    EXPECT_EQ(lines[0].find("LEAKME"), std::string::npos);
}
