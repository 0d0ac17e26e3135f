/*
 * Turns large numbers into short texts along two separate paths. For big integers,
 * BigIntegerHandler works on the decimal digits alone: it cuts off groups of three, counts them
 * and looks that count up in the postfix list. NumbersShorteningExt divides a double by 1000 until
 * it is below 1000, then prints it through Fixed with a postfix table of its own. The big integer
 * path cuts digits without rounding, while the double path rounds.
 */
#include "kit/utils/NumberFormatting.h"

#include <cmath>
#include <cstdio>

namespace kit {
namespace {

char Letter(int index, bool upper) {
    return static_cast<char>((upper ? 'A' : 'a') + index);
}

// Half away from zero, as the platform's number formatting rounds.
double RoundHalfAway(double v, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

std::string Fixed(double v, int maxDecimals) {
    char buf[64];
    // Rounding comes first because printf alone resolves exact ties to even: 2.5 with no decimals
    // would print "2", here it gives "3".
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, RoundHalfAway(v, maxDecimals));
    std::string s(buf);
    // Only a fraction may lose its zeros: "1.50" becomes "1.5", but "100" has no point and stays
    // whole.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

} // namespace

void BigIntegerHandler::PreparePostfixes() {
    postfixes.clear();
    postfixes.reserve(1000);
    for (int c = 0; c < 1000; ++c) postfixes.push_back(ComputePostfix(c));
}

std::string BigIntegerHandler::ComputePostfix(int count) {
    static const char* const named[] = {"", "k", "M", "B", "T"};
    if (count < 0) return "";
    if (count < 5) return named[count];
    // After the five fixed names the last letter runs in blocks of 26: 5 is "aa", 30 "zz", 31
    // "Aa", 706 "Zz" and 707 "aaa".
    int n = count - 5, q = n / 26, r = n % 26;
    if (q == 0) return {Letter(r, false), Letter(r, false)};
    if (q <= 26) return {Letter(q - 1, true), Letter(r, false)};
    int p = q - 1;
    return {Letter(p / 26 - 1, false), Letter(p % 26, false), Letter(r, false)};
}

const std::string& BigIntegerHandler::GetPostfix(int count) const {
    if (count >= 0 && count < static_cast<int>(postfixes.size())) return postfixes[static_cast<std::size_t>(count)];
    thread_local std::string computed;
    // The returned reference stays valid, but its text changes with the next out-of-list lookup on
    // the same thread.
    computed = ComputePostfix(count);
    return computed;
}

std::string BigIntegerHandler::ToStringShortenText(std::string_view decimal) const {
    const std::size_t length = decimal.size();
    if (length < 4) return std::string(decimal);
    // The lead takes 1 to 3 digits so that whole groups remain: 8 digits give 7 % 3 + 1 = 2.
    const std::size_t lead = (length - 1) % 3 + 1;
    return std::string(decimal.substr(0, lead)) + "." + std::string(decimal.substr(lead, 3)) + " " +
           GetPostfix(static_cast<int>((length - 1) / 3));
}

std::string BigIntegerHandler::ToStringShorten(std::string_view decimal) const {
    // Non-negative values only reach the reduction: anything below 1000 (negatives included) is
    // written as it is.
    if (decimal.empty() || decimal[0] == '-' || decimal.size() < 4) return std::string(decimal);
    std::string value(decimal);
    std::string remainder = "000";
    int count = 0;
    // Reduction by powers of 1000^b, b from 6 down to 1; on decimal digits, "value div 1000^k"
    // drops the last 3k digits and "value >= 1000^b" means more than 3b digits.
    for (int b = 6; b >= 1; --b) {
        const std::size_t groupDigits = 3 * static_cast<std::size_t>(b);
        while (value.size() > groupDigits) {
            // 12345678 at b = 2: dropping 3 digits leaves "12345", whose last three are the
            // remainder "345"; dropping 6 leaves "12", and count becomes 2.
            const std::size_t below = 3 * static_cast<std::size_t>(b - 1);
            std::string shifted = value.substr(0, value.size() - below);
            remainder = shifted.substr(shifted.size() - 3);
            value = value.substr(0, value.size() - groupDigits);
            count += b;
        }
    }
    std::string out = value;
    while (!remainder.empty() && remainder.back() == '0') remainder.pop_back();
    if (!remainder.empty()) out += "." + remainder;
    return out + " " + GetPostfix(count);
}

std::string NumbersShorteningExt::ToStringShorten(double value) {
    if (value < 1000) {
        std::string s = Fixed(value, 0);
        // Whatever rounds to zero gives an empty text, 0.4 and -0.4 included.
        return s == "0" ? std::string() : s;
    }
    int n = 0;
    while (value >= 1000) {
        value /= 1000;
        ++n;
    }
    static const char* const postfixes[] = {"",   "K",  "M",  "G",  "T",  "P",  "E",  "Z",   "Y",  "KY",
                                            "MY", "GY", "TY", "PY", "EY", "ZY", "YY", "KYY", "MYY"};
    std::string postfix;
    if (n < static_cast<int>(std::size(postfixes)))
        postfix = postfixes[n];
    else if (n == 100)
        postfix = "Googol";
    // Past the named groups the text states the power of ten itself.
    else
        postfix = "x10^" + std::to_string(3 * n);
    int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    return Fixed(value, decimals) + postfix;
}

} // namespace kit
