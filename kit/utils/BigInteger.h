#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// A whole number of any size, kept as its decimal digits.
class BigInteger {
public:
    BigInteger() = default;
    BigInteger(long long value);

    // Decimal digits with an optional sign and white space around; nothing else.
    static std::optional<BigInteger> Parse(std::string_view text);
    // The whole part of a finite double, every digit written out; 0 for NaN or infinity.
    static BigInteger FromDouble(double value);

    std::string ToString() const;
    double ToDouble() const;
    bool IsNegative() const { return _negative; }

    friend bool operator==(const BigInteger&, const BigInteger&) = default;
    friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b);

private:
    bool _negative = false;
    std::string _digits = "0"; // no leading zeros
};

} // namespace kit
