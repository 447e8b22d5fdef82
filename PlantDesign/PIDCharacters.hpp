#pragma once
// User-perceived characters of UTF-8 text, for cutting labels to a length
// without splitting a letter from its accents or an emoji sequence, and
// never inside a UTF-8 sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace PIDCharacters {

// Number of user-perceived characters (extended grapheme clusters).
std::size_t count(std::string_view utf8);

// The first n user-perceived characters; the whole text when it has no more.
std::string prefix(std::string_view utf8, std::size_t n);

} // namespace PIDCharacters
