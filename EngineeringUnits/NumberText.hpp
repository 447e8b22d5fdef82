#pragma once
// Locale-independent number text shared by every engineering library.
// Qt sets the C locale from the user's environment, so printf-family calls can
// write "1,5"; everything here goes through std::to_chars or {fmt}.
#include <string>

namespace NumberText {

// Shortest text that reads back as the same double, written the way Python
// prints a float: always with a point or an exponent.
// 8e8 -> "800000000.0", 1e-5 -> "1e-05", 2000 -> "2000.0", 1e16 -> "1e+16".
std::string shortest(double x);

// printf "%.Nf" with a point, no grouping.
std::string fixed(double x, int decimals);

// printf "%.Ng".
std::string general(double x, int significant);

// Integer part grouped with a fixed "," every three digits ("1,160").
std::string grouped(double x, int decimals = 0);

} // namespace NumberText
