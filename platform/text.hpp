#pragma once

#include <string>
#include <string_view>

namespace vorrel::text {

bool is_valid_utf8(std::string_view bytes);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Full Unicode lower-case mapping of UTF-8 text (invalid sequences are kept byte for byte).
std::string to_lower(std::string_view utf8);

// Trims Unicode white space from both ends.
std::string_view trim(std::string_view utf8);

// Lower-case, every character other than an ASCII letter or digit becomes "-", empty pieces dropped.
std::string slug(std::string_view utf8);

} // namespace vorrel::text
