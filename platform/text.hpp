#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorrel::text {

bool is_valid_utf8(std::string_view bytes);

// How many bytes from `at` on are printable ASCII other than '"' and '\\': the bytes a JSON string holds as
// they are, whether it is being written or read back. Taken sixteen at a time where the processor allows,
// since the texts are long and almost all plain.
std::size_t json_plain_run(std::string_view text, std::size_t at);

// The deepest nesting of arrays and objects a JSON text read from outside may have. The parser keeps its
// own stack, but copying, comparing, writing and printing a value recurse once per level, and a text of
// brackets from someone else must not end the process. Far beyond anything this program writes.
inline constexpr std::size_t max_json_depth = 512;

// Whether the arrays and objects of a JSON text nest no deeper than `limit`. Brackets in strings do not
// count; the text need not be valid JSON (the parser judges that), so this is one pass over the bytes.
bool json_nesting_within(std::string_view text, std::size_t limit = max_json_depth);

// A stable 64-bit digest (FNV-1a) of `bytes`, as sixteen hexadecimal digits: a name made from a path, not
// a secret.
std::string hex_digest(std::string_view bytes);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Full Unicode lower-case mapping of UTF-8 text (invalid sequences are kept byte for byte).
std::string to_lower(std::string_view utf8);

// Trims Unicode white space from both ends.
std::string_view trim_white_space(std::string_view utf8);

// The same, answered at once for the usual line, which starts and ends with a visible ASCII character:
// document scans trim every line they meet.
inline std::string_view trim(std::string_view utf8) {
    auto const visible_ascii = [](char c) { return c > 0x20 && c < 0x7F; };
    if (!utf8.empty() && visible_ascii(utf8.front()) && visible_ascii(utf8.back()))
        return utf8;
    return trim_white_space(utf8);
}

// Lower-case, every character other than an ASCII letter or digit becomes "-", empty pieces dropped.
std::string slug(std::string_view utf8);

// A slug cut to at most `max_bytes`, without a hyphen left at its end. A slug is ASCII, so every byte ends a
// character.
std::string fit_slug(std::string slug, std::size_t max_bytes);

// A path as error texts show it: on one line, with every control character written as an escape ("\n",
// "\x1b"), invalid bytes replaced, and, when long, shortened in the middle at character boundaries so both
// its start and its file name stay readable.
std::string shown_path(std::string_view path);

// Any error text made safe to show on one line: control characters escaped, and a text longer than an error
// line should be shortened in the middle.
std::string one_line(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

} // namespace vorrel::text
