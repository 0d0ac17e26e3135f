#pragma once

// Shortened texts for idle-game style numbers: big integers with magnitude postfixes (k, M, B, T,
// aa .. zz, Aa .. Zz, aaa ..) and ordinary numbers with SI-like letters (1.5K, 25.3K, 123M).

#include "kit/utils/BigInteger.h"
#include "kit/startup/SingletonSimple.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Holds the postfixes of 0 to 999 groups of thousands, computed once when first used, so a lookup
// is a list read.
class BigIntegerHandler : public SingletonSimple<BigIntegerHandler> {
public:
    const std::string& GetPostfix(int count) const;
    // The postfix by its rule, for any count (what the list holds for 0..999).
    static std::string ComputePostfix(int count);

    // The formatters over the decimal text of a whole number.
    std::string ToStringShortenText(std::string_view decimal) const;
    std::string ToStringShorten(std::string_view decimal) const;

    std::vector<std::string> postfixes;

protected:
    void Setup() override { PreparePostfixes(); }

private:
    friend class SingletonSimple<BigIntegerHandler>;
    BigIntegerHandler() = default;
    void PreparePostfixes();
};

class BigIntegerFormatterHelper {
public:
    // "1234" -> "1.234 k", "12345678" -> "12.345 M": leading group, ".", the next three digits.
    static std::string ToStringShortenText(const BigInteger& value) { return ToStringShortenText(value.ToString()); }
    static std::string ToStringShortenText(std::string_view decimal) {
        return BigIntegerHandler::Instance().ToStringShortenText(decimal);
    }
    // "1234567" -> "1.234 M", "1200000" -> "1.2 M", "1000000" -> "1 M".
    static std::string ToStringShorten(const BigInteger& value) { return ToStringShorten(value.ToString()); }
    static std::string ToStringShorten(std::string_view decimal) {
        return BigIntegerHandler::Instance().ToStringShorten(decimal);
    }
};

class NumbersShorteningExt {
public:
    // 1500 -> "1.5K", 25300 -> "25.3K", 123456789 -> "123M", 0 -> "".
    static std::string ToStringShorten(double value);
    static std::string ToStringShorten(int value) { return ToStringShorten(static_cast<double>(value)); }
};

} // namespace kit
