/*
 * Supplies one set of four secret texts to the whole process and keeps it in a JSON file between
 * runs. Current() hands out the cached set; on first use it fills the cache through LoadOrCreate,
 * which either writes a newly generated set or reads and checks the existing file. If that fails,
 * a generated set that is not saved takes its place. SetCurrent overrides or empties the cache
 * under the same mutex.
 */
#include "kit/settings/DeploymentSecrets.h"

#include "engine/crypto/Crypto.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/json/Json.h"
#include "kit/utils/CryptographyHelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace kit {
namespace {

// Guards g_current. Current() holds it through the file access as well, so threads racing on first
// use get the same set.
std::mutex g_mutex;
// Empty until the first Current(), and again after SetCurrent is given no value.
std::optional<DeploymentSecrets> g_current;

// Letters, digits and punctuation without quotes or backslash, so the values stay plain in JSON
// and in shell snippets.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~";
constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Draws random bytes in rounds until `length` characters have been accepted. It asks for twice the
// length because some bytes are rejected, and ignores any surplus.
std::string RandomText(std::size_t length, std::string_view alphabet) {
    std::string out;
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    while (out.size() < length) {
        auto bytes = engine::RandomBytes(length * 2);
        if (!bytes) continue;
        for (auto b : *bytes)
            if (b < limit && out.size() < length) out.push_back(alphabet[b % alphabet.size()]);
    }
    return out;
}

void ConsoleError(const std::string& message) {
    engine::Log::Error("[DeploymentSecrets] " + message);
}

// Reads the file, first narrowing it to the user alone when others may read it. The mode is checked
// and changed on the opened file, so a file swapped in meanwhile is not the one narrowed.
bool ReadPrivately(const std::filesystem::path& file, std::string& text) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The mask picks out every permission bit beyond the owner's read and write: 0600 passes,
    // while 0644 leaves 044 and is narrowed. A failed narrowing is logged, but the file is still
    // read.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777 & ~0600) != 0) {
        char was[8];
        std::snprintf(was, sizeof was, "%04o", static_cast<unsigned>(st.st_mode & 0777));
        // Masking the current mode only takes bits away, so a file with 0444 becomes 0400 and
        // gains no write permission.
        if (::fchmod(fd, st.st_mode & 0600) == 0)
            engine::Log::Warning("[DeploymentSecrets] " + file.string() + " was readable by others (mode " + was +
                                 "); narrowed to 0600");
        else
            ConsoleError(file.string() + " is readable by others (mode " + was +
                         ") and could not be narrowed to 0600; fix its mode");
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // Zero is the end of the file and a negative value a read error, in which case `text` may hold
    // only the first part.
    return n == 0;
}

} // namespace

// The scrambler key has to be drawn first, because both credentials are encoded with it. A key
// from one set therefore does not belong with credentials from another.
DeploymentSecrets DeploymentSecrets::Generate() {
    DeploymentSecrets s;
    s.scramblerKey = RandomText(12, kAlphabet);
    s.encryptionPassphrase = RandomText(33, kAlphabet);
    // Before scrambling, the name is "dev-" plus 8 characters, 12 in all.
    s.authName = CryptographyHelper::UselessEncode("dev-" + RandomText(8, kAlphanumeric), s.scramblerKey);
    s.authPass = CryptographyHelper::UselessEncode(RandomText(24, kAlphanumeric), s.scramblerKey);
    return s;
}

std::filesystem::path DeploymentSecrets::DefaultFile() {
    return engine::Paths::DataDir() / "secrets.json";
}

// An existing file is only read, not overwritten, even when its content turns out to be invalid;
// the caller then gets no value and the file stays for someone to correct.
std::optional<DeploymentSecrets> DeploymentSecrets::LoadOrCreate(const std::filesystem::path& file,
                                                                 std::string* error) {
    auto fail = [&](std::string why) -> std::optional<DeploymentSecrets> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::filesystem::create_directories(file.parent_path(), ec);
        DeploymentSecrets fresh = Generate();
        nlohmann::json j = {{"authName", fresh.authName},
                            {"authPass", fresh.authPass},
                            {"encryptionPassphrase", fresh.encryptionPassphrase},
                            {"scramblerKey", fresh.scramblerKey}};
        std::string text = j.dump(2) + "\n";
        // O_EXCL: when another process creates the file at the same moment, its file wins.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // A short write counts as a failure, since a truncated file would not parse on the
            // next start.
            bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            // The sync is part of success: the new set is returned only once the system has
            // accepted the request to flush it to storage.
            ok = ::fsync(fd) == 0 && ok;
            ::close(fd);
            if (!ok) {
                // Removing the partial file lets the next start generate a set again instead of
                // stopping at an invalid file.
                std::filesystem::remove(file, ec);
                return fail("could not write " + file.string());
            }
            return fresh;
        }
        // When the file already exists, control falls through to the reading below, so this
        // process adopts the stored set and drops its own.
        if (errno != EEXIST) return fail("could not create " + file.string());
    }
    std::string text;
    if (!ReadPrivately(file, text)) return fail("could not read " + file.string());
    // Text that does not parse becomes a JSON null, which `field` rejects like any other
    // non-object, so one message covers both cases.
    nlohmann::json j = engine::ParseJson(text, file.string()).value_or(nlohmann::json());
    DeploymentSecrets s;
    // An empty text counts as missing. The tests run from the outside in, so the member is fetched
    // only after it is known to exist. Lengths are not checked and additional members are ignored.
    auto field = [&](const char* name, std::string& out) {
        if (!j.is_object() || !j.contains(name) || !j[name].is_string() || j[name].get<std::string>().empty())
            return false;
        out = j[name].get<std::string>();
        return true;
    };
    if (!field("authName", s.authName) || !field("authPass", s.authPass) ||
        !field("encryptionPassphrase", s.encryptionPassphrase) || !field("scramblerKey", s.scramblerKey))
        return fail(file.string() + " is not a valid secrets file (needs the texts authName, authPass, "
                                    "encryptionPassphrase and scramblerKey)");
    return s;
}

DeploymentSecrets DeploymentSecrets::Current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) {
        std::string error;
        g_current = LoadOrCreate(DefaultFile(), &error);
        if (!g_current) {
            ConsoleError(error + "; using random secrets for this run");
            // The fallback is cached too, so later calls in this run see the same values instead
            // of a new set each time.
            g_current = Generate();
        }
    }
    // Returns a copy, so a later SetCurrent does not alter what a caller already holds.
    return *g_current;
}

void DeploymentSecrets::SetCurrent(std::optional<DeploymentSecrets> secrets) {
    std::lock_guard lock(g_mutex);
    g_current = std::move(secrets);
}

} // namespace kit
