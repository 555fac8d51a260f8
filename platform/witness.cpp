/*
 * Writes a ChangeMark as two hexadecimal numbers joined by a colon, and reads that form back.
 */
#include "platform/witness.hpp"

#include <charconv>
#include <cstdio>

namespace vorrel::platform {

std::string mark_text(ChangeMark mark) {
    // The longest output, 16 digits, a colon and 16 digits, plus its NUL, takes 34 bytes.
    char text[40];
    int const length =
        std::snprintf(text, sizeof text, "%llx:%llx", static_cast<unsigned long long>(mark.watcher),
                      static_cast<unsigned long long>(mark.changes));
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<ChangeMark> mark_from_text(std::string_view text) {
    auto const colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    ChangeMark mark;
    auto const number = [](std::string_view digits, std::uint64_t& out) {
        auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out, 16);
        // Each part must be non-empty and consist of hex digits only; "1f:a" gives 31 and 10,
        // while "1f:a:2" fails.
        return !digits.empty() && error == std::errc{} && end == digits.data() + digits.size();
    };
    if (!number(text.substr(0, colon), mark.watcher) || !number(text.substr(colon + 1), mark.changes))
        return std::nullopt;
    return mark;
}

} // namespace vorrel::platform
