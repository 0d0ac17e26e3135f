/*
 * Maps typed values to prefixed keys and to int, float or text, and reads them back. A setter only
 * queues its write in PrefsPending; a getter asks that queue first and the store second, so both
 * must build the same stored key. Doubles, big integers and dates travel as text and booleans as
 * an int, and text that can't be parsed yields the default. PlayerPrefsManagerCached forwards to
 * the same functions and puts a locked map in front of the boolean reads.
 */
#include "kit/prefs/PlayerPrefsManager.h"

#include "engine/prefs/PlayerPrefs.h"
#include "kit/utils/InvariantNumber.h"
#include "kit/prefs/PrefsPending.h"

#include <map>
#include <mutex>

namespace kit {

namespace {

PrefsPending& Pending() {
    return PrefsPending::Instance();
}

// A write still queued for the main thread wins over the store; a queued delete reads as absent.
template <class T, class FromStore>
T ReadPendingFirst(const std::string& storedKey, T defaultValue, FromStore fromStore) {
    auto pending = Pending().Find(storedKey);
    if (pending.state == PrefsPending::State::Set) {
        // A queued value of another type gives the default and is not converted: after SetInt("a",
        // 5), GetFloat("a") returns its default while that write is still queued.
        const T* v = std::get_if<T>(&pending.value);
        return v ? *v : defaultValue;
    }
    if (pending.state == PrefsPending::State::Deleted) return defaultValue;
    return fromStore();
}

} // namespace

std::string PlayerPrefsManager::StoredKey(std::string_view key) {
    return "__" + std::string(key);
}

// The suffix lets a date and a plain value share one key without overwriting each other.
std::string PlayerPrefsManager::StoredDateTimeKey(std::string_view key) {
    return StoredKey(key) + "_dt";
}

int PlayerPrefsManager::ReadInt(const std::string& storedKey, int defaultValue) {
    return ReadPendingFirst(storedKey, defaultValue,
                            [&] { return engine::PlayerPrefs::GetInt(storedKey, defaultValue); });
}

float PlayerPrefsManager::ReadFloat(const std::string& storedKey, float defaultValue) {
    return ReadPendingFirst(storedKey, defaultValue,
                            [&] { return engine::PlayerPrefs::GetFloat(storedKey, defaultValue); });
}

std::string PlayerPrefsManager::ReadString(const std::string& storedKey, std::string_view defaultValue) {
    return ReadPendingFirst(storedKey, std::string(defaultValue),
                            [&] { return engine::PlayerPrefs::GetString(storedKey, defaultValue); });
}

bool PlayerPrefsManager::Has(const std::string& storedKey) {
    auto pending = Pending().Find(storedKey);
    if (pending.state != PrefsPending::State::NotPending) return pending.state == PrefsPending::State::Set;
    return engine::PlayerPrefs::HasKey(storedKey);
}

void PlayerPrefsManager::SetInt(std::string_view key, int value) {
    Pending().QueueSet(StoredKey(key), value);
}
void PlayerPrefsManager::SetFloat(std::string_view key, float value) {
    Pending().QueueSet(StoredKey(key), value);
}
void PlayerPrefsManager::SetString(std::string_view key, std::string_view value) {
    Pending().QueueSet(StoredKey(key), std::string(value));
}
void PlayerPrefsManager::SetBool(std::string_view key, bool value) {
    Pending().QueueSet(StoredKey(key), value ? 1 : 0);
}
void PlayerPrefsManager::SetDouble(std::string_view key, double value) {
    // Kept as text because the queue's value type has no double and a float would lose digits.
    Pending().QueueSet(StoredKey(key), InvariantNumber::FormatDouble(value));
}
void PlayerPrefsManager::SetBigInteger(std::string_view key, double value) {
    SetBigInteger(key, BigInteger::FromDouble(value));
}
void PlayerPrefsManager::SetBigInteger(std::string_view key, const BigInteger& value) {
    Pending().QueueSet(StoredKey(key), value.ToString());
}
void PlayerPrefsManager::SetDateTime(std::string_view key, DateTime value) {
    Pending().QueueSet(StoredDateTimeKey(key), std::to_string(value.Ticks));
}
void PlayerPrefsManager::DeleteKey(std::string_view key) {
    Pending().QueueDelete(StoredKey(key));
}
void PlayerPrefsManager::DeleteAll() {
    // Clears the cached booleans too, since they would otherwise go on answering for deleted keys;
    // the cached class's own DeleteAll relies on this call.
    PlayerPrefsManagerCached::ClearCache();
    Pending().QueueDeleteAll();
}
void PlayerPrefsManager::Save() {
    Pending().QueueSave();
}

int PlayerPrefsManager::GetInt(std::string_view key, int defaultValue) {
    return ReadInt(StoredKey(key), defaultValue);
}
float PlayerPrefsManager::GetFloat(std::string_view key, float defaultValue) {
    return ReadFloat(StoredKey(key), defaultValue);
}
std::string PlayerPrefsManager::GetString(std::string_view key, std::string_view defaultValue) {
    return ReadString(StoredKey(key), defaultValue);
}
bool PlayerPrefsManager::GetBool(std::string_view key, bool defaultValue) {
    // Only 1 reads as true, so an int such as 2 stored under the key reads as false.
    return ReadInt(StoredKey(key), defaultValue ? 1 : 0) == 1;
}
double PlayerPrefsManager::GetDouble(std::string_view key, double defaultValue) {
    std::string text = ReadString(StoredKey(key), InvariantNumber::FormatDouble(defaultValue));
    return InvariantNumber::ParseDouble(text).value_or(defaultValue);
}
BigInteger PlayerPrefsManager::GetBigInteger(std::string_view key) {
    return GetBigInteger(key, BigInteger(0));
}
BigInteger PlayerPrefsManager::GetBigInteger(std::string_view key, const BigInteger& defaultValue) {
    std::string text = ReadString(StoredKey(key), defaultValue.ToString());
    // A fraction (written with either decimal mark) counts by its whole part.
    if (auto cut = text.find_first_of(",."); cut != std::string::npos) text.resize(cut);
    // With the fraction cut, a stored 1500,75 is parsed as 1500; text that still isn't a number
    // gives the default.
    return BigInteger::Parse(text).value_or(defaultValue);
}
DateTime PlayerPrefsManager::GetDateTime(std::string_view key) {
    return GetDateTime(key, DateTime::UtcNow());
}
DateTime PlayerPrefsManager::GetDateTime(std::string_view key, DateTime defaultValue) {
    std::string storedKey = StoredDateTimeKey(key);
    if (!Has(storedKey)) return defaultValue;
    auto ticks = InvariantNumber::ParseInt64(ReadString(storedKey, ""));
    // The text may hold anything, so a number outside 0 to MaxTicks is turned away before it
    // reaches FromTicks.
    if (!ticks || *ticks < 0 || *ticks > DateTime::MaxTicks) return defaultValue;
    // Only the ticks are stored, so a UTC time comes back with kind Unspecified, while a default
    // is returned with its own kind.
    return DateTime::FromTicks(*ticks, DateTimeKind::Unspecified);
}
bool PlayerPrefsManager::HasKey(std::string_view key) {
    // Looks at the plain key, so a value written by SetDateTime is not found here.
    return Has(StoredKey(key));
}

// ---- PlayerPrefsManagerCached

namespace {
// Booleans already read or set, shared by all threads under the mutex. The std::less<> comparator
// lets find take a string_view without building a string.
struct BoolCache {
    std::mutex mutex;
    std::map<std::string, bool, std::less<>> values;
};
BoolCache& Cache() {
    static BoolCache cache;
    return cache;
}
} // namespace

void PlayerPrefsManagerCached::SetInt(std::string_view key, int value) {
    PlayerPrefsManager::SetInt(key, value);
}

void PlayerPrefsManagerCached::SetBool(std::string_view key, bool value) {
    PlayerPrefsManager::SetBool(key, value);
    std::lock_guard lock(Cache().mutex);
    Cache().values[std::string(key)] = value;
}

void PlayerPrefsManagerCached::DeleteKey(std::string_view key) {
    PlayerPrefsManager::DeleteKey(key);
    std::lock_guard lock(Cache().mutex);
    if (auto it = Cache().values.find(key); it != Cache().values.end()) Cache().values.erase(it);
}

void PlayerPrefsManagerCached::DeleteAll() {
    PlayerPrefsManager::DeleteAll();
}
void PlayerPrefsManagerCached::Save() {
    PlayerPrefsManager::Save();
}
int PlayerPrefsManagerCached::GetInt(std::string_view key, int defaultValue) {
    return PlayerPrefsManager::GetInt(key, defaultValue);
}

bool PlayerPrefsManagerCached::GetBool(std::string_view key, bool defaultValue) {
    {
        std::lock_guard lock(Cache().mutex);
        if (auto it = Cache().values.find(key); it != Cache().values.end()) return it->second;
    }
    bool value = PlayerPrefsManager::GetBool(key, defaultValue);
    std::lock_guard lock(Cache().mutex);
    // A default is kept as well: if a missing key is first read with default true, a later call
    // with default false still returns true until the key is set or deleted or the cache is
    // cleared.
    Cache().values[std::string(key)] = value;
    return value;
}

bool PlayerPrefsManagerCached::HasKey(std::string_view key) {
    // Asks the queue and the store, not the map, because a cached entry may come from a default
    // and doesn't prove that the key exists.
    return PlayerPrefsManager::HasKey(key);
}

void PlayerPrefsManagerCached::ClearCache() {
    std::lock_guard lock(Cache().mutex);
    Cache().values.clear();
}

} // namespace kit
