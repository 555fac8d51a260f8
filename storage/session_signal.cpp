/*
 * Decides whether a session document is too thin to summarise. is_low_signal reads trimmed lines
 * one at a time and skips headings, media lines, the no-media line and number-only lines. From the
 * remaining lines it keeps only the lower-cased ASCII letters and digits, stopping once 180 are
 * kept, and then checks length, filter words and variety.
 */
#include "storage/session_signal.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace vorrel::storage {

namespace {

// Matched as substrings of the joined signal characters, so spaces and line breaks do not separate
// them. "asds" alone finds both "asd" and "asds", which already makes two.
constexpr std::array<std::string_view, 9> filter_words = {"asd",  "asds", "asdas", "sads", "sadas",
                                                          "sdas", "hi",   "deez",  "urmom"};

constexpr bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Each byte as the low-signal test keeps it: ASCII letters and digits lower-cased, anything else 0.
constexpr std::array<char, 256> signal_character = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c)
        if (is_ascii_alphanumeric(static_cast<char>(c)))
            table[static_cast<std::size_t>(c)] = ascii_lower(static_cast<char>(c));
    return table;
}();

bool is_signal_line(std::string_view line) {
    return !line.empty() && !line.starts_with('#') && !line.starts_with("- [") &&
           !line.starts_with("- Path:") && line != no_media_line && !is_number_line(line);
}

} // namespace

bool is_number_line(std::string_view line) {
    if (line.starts_with('+'))
        line.remove_prefix(1);
    // The digit check runs first so a sign or any other character fails early. from_chars then
    // fails on values past 18446744073709551615.
    if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc{} && end == line.data() + line.size();
}

bool is_low_signal(std::string_view document) {
    // Past this many signal characters no rule below can call a session low-signal, so no more are kept.
    constexpr std::size_t decided_meaningful = 180;
    std::array<char, decided_meaningful> kept{};
    std::size_t count = 0;
    bool any_signal_line = false;
    TrimmedLines lines(document);
    for (std::string_view line; lines.next(line);) {
        if (!is_signal_line(line))
            continue;
        any_signal_line = true;
        for (char const c : line) {
            // Without branches: a character that is not a letter or digit is written and not counted.
            char const kept_as = signal_character[static_cast<unsigned char>(c)];
            // A zero is written too but not counted, so the next character overwrites it. count
            // stays below 180 here, because reaching 180 returns at once.
            kept[count] = kept_as;
            count += kept_as != 0;
            if (count == decided_meaningful)
                return false;
        }
    }
    // An empty document, or one of only headings, media lines and numbers, is low-signal.
    if (!any_signal_line)
        return true;
    std::string_view const signal(kept.data(), count);
    if (signal.size() < 25)
        return true;
    auto const words_found =
        std::count_if(filter_words.begin(), filter_words.end(),
                      [&](std::string_view word) { return signal.find(word) != std::string_view::npos; });
    if (words_found >= 2)
        return true;
    std::array<bool, 256> seen{};
    std::size_t distinct = 0;
    for (char const c : signal)
        if (!std::exchange(seen[static_cast<unsigned char>(c)], true))
            ++distinct;
    // For example, "abcabc…" of 30 characters has 3 distinct characters and is low-signal. At 160
    // kept characters or more, repetition alone no longer decides.
    return distinct < 6 && signal.size() < 160;
}

} // namespace vorrel::storage
