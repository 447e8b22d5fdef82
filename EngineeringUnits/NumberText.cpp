/*
 * Turns doubles into text that does not depend on the C locale. The shortest form takes its digits
 * from std::to_chars and lays them out again in Python's style, while the fixed and general forms
 * pass a precision to {fmt}. Grouping works on the finished fixed text.
 */
#include "EngineeringUnits/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <system_error>

namespace NumberText {

std::string shortest(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form: d[.ddd]e±XX
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that read back as x, at most 24
    // characters for a double.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mant = sci.substr(0, ePos);
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);
    bool negative = false;
    if (!mant.empty() && mant[0] == '-') {
        negative = true;
        mant.erase(0, 1);
    }
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;

    std::string out = negative ? "-" : "";
    if (exp10 >= -5 + 1 && exp10 < 16) { // Python's repr: fixed for 1e-4 <= |x| < 1e16
        const int n = static_cast<int>(digits.size());
        if (exp10 >= 0) {
            // Digits "2" with exponent 3 are padded to "2000.0"; "12345" with exponent 2 is split
            // into "123.45".
            if (n <= exp10 + 1) {
                out += digits + std::string(static_cast<size_t>(exp10 + 1 - n), '0') + ".0";
            } else {
                out += digits.substr(0, static_cast<size_t>(exp10 + 1)) + "." +
                       digits.substr(static_cast<size_t>(exp10 + 1));
            }
        } else {
            // 0.00012 has digits "12" and exponent -4, so three zeros go in between.
            out += "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += fmt::format("e{}{:02d}", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return out;
}

std::string fixed(double x, int decimals) { return fmt::format("{:.{}f}", x, decimals); }

std::string general(double x, int significant) { return fmt::format("{:.{}g}", x, significant); }

std::string grouped(double x, int decimals) {
    std::string s = fixed(x, decimals);
    if (!std::isfinite(x)) return s;
    size_t start = (s[0] == '-') ? 1 : 0;
    size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    // Going from right to left keeps the remaining positions valid: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping above start avoids "-,123".
    for (long i = static_cast<long>(end) - 3; i > static_cast<long>(start); i -= 3)
        s.insert(static_cast<size_t>(i), 1, ',');
    return s;
}

} // namespace NumberText
