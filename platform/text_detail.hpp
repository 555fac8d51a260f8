#pragma once

// Shared by the text layer's system twins; not part of the core's interface.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorrel::text {

// UTF-8 one code point at a time, shared with the Windows edge where text meets UTF-16.
inline constexpr char32_t invalid_sequence = 0xFFFFFFFF;
// Whether the three-byte forms of U+D800..U+DFFF pass: the core carries a Windows name that is not valid
// UTF-16 that way, and only the conversion back to UTF-16 may take them.
enum class Surrogates { Refuse, Accept };
// Decodes one code point at `at`, advancing it; answers `invalid_sequence` (and advances one byte) on a bad
// sequence.
char32_t decode_utf8(std::string_view s, std::size_t& at, Surrogates surrogates = Surrogates::Refuse);
void encode_utf8(char32_t cp, std::string& out);

// The system's simple lower-case mapping of one code point (itself when it has none).
char32_t simple_lower(char32_t cp);

} // namespace vorrel::text
