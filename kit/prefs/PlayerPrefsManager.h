#pragma once

// Typed preferences under the kit's key prefix ("__" + key). Writes may come from any thread:
// each is queued to the main thread through MainThreadDispatcher and applied to the store there;
// reads are immediate and see writes still in the queue. Numbers are stored in the invariant
// culture. Writes reach the disk at the next Save() (queued too) or when the app is paused,
// loses focus or quits.

#include "kit/utils/BigInteger.h"
#include "kit/utils/DateTime.h"

#include <string>
#include <string_view>

namespace kit {

class PlayerPrefsManager {
public:
    static std::string StoredKey(std::string_view key);         // "__" + key
    static std::string StoredDateTimeKey(std::string_view key); // "__" + key + "_dt"

    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetBool(std::string_view key, bool value);
    static void SetDouble(std::string_view key, double value);
    static void SetBigInteger(std::string_view key, double value);
    static void SetBigInteger(std::string_view key, const BigInteger& value);
    static void SetDateTime(std::string_view key, DateTime value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static double GetDouble(std::string_view key, double defaultValue = 0.0);
    static BigInteger GetBigInteger(std::string_view key);
    static BigInteger GetBigInteger(std::string_view key, const BigInteger& defaultValue);
    static DateTime GetDateTime(std::string_view key); // default: now, UTC
    static DateTime GetDateTime(std::string_view key, DateTime defaultValue);
    static bool HasKey(std::string_view key);

    // Raw access with pending writes applied; shared with PlayerPrefsManagerCached.
    static int ReadInt(const std::string& storedKey, int defaultValue);
    static float ReadFloat(const std::string& storedKey, float defaultValue);
    static std::string ReadString(const std::string& storedKey, std::string_view defaultValue);
    static bool Has(const std::string& storedKey);
};

// The same key scheme for ints and booleans, with booleans also kept in memory.
class PlayerPrefsManagerCached {
public:
    static void SetInt(std::string_view key, int value);
    static void SetBool(std::string_view key, bool value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static bool HasKey(std::string_view key);

    // Forgets the cached booleans (the store was replaced).
    static void ClearCache();
};

} // namespace kit
