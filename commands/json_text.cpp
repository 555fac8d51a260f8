#include "commands/json_text.hpp"

#include "commands/command_table.hpp"
#include "platform/text.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorrel::commands {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Flags a word that holds a byte equal to zero. It may also flag a byte above a zero one, never misses one.
constexpr std::uint64_t zero_byte(std::uint64_t word) {
    return (word - ones) & ~word & highs;
}

bool is_plain(unsigned char byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

} // namespace

std::size_t json_plain_run(std::string_view text, std::size_t at) {
    std::size_t const start = at;
#if defined(__SSE2__)
    // Sixteen at a time: a signed comparison with 0x20 also catches every byte from 0x80 up.
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    __m128i const space = _mm_set1_epi8(0x20);
    while (at + 16 <= text.size()) {
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text.data() + at));
        __m128i const stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmplt_epi8(bytes, space));
        if (int const mask = _mm_movemask_epi8(stop))
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) - start;
        at += 16;
    }
    // The last bytes of a text of sixteen or more: one load that ends at its end, the bytes already seen
    // masked off.
    if (at < text.size() && text.size() - start >= 16) {
        std::size_t const from = text.size() - 16;
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text.data() + from));
        __m128i const stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                          _mm_cmplt_epi8(bytes, space));
        unsigned const mask = static_cast<unsigned>(_mm_movemask_epi8(stop)) >> (at - from);
        if (mask)
            return at + static_cast<std::size_t>(std::countr_zero(mask)) - start;
        return text.size() - start;
    }
#endif
    while (at + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // A byte below 0x20 shows as a borrow out of it, as a zero byte does after the XORs.
        std::uint64_t const stop = (word & highs) | ((word - 0x20 * ones) & ~word & highs) |
                                   zero_byte(word ^ ('"' * ones)) | zero_byte(word ^ ('\\' * ones));
        if (stop)
            break;
        at += 8;
    }
    while (at < text.size() && is_plain(static_cast<unsigned char>(text[at])))
        ++at;
    return at - start;
}

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t const start = out.size();
    out.push_back('"');
    bool ascii = true;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of characters that need no escape are copied whole.
        std::size_t run = i + json_plain_run(text, i);
        // Bytes of other characters are copied as they are too; they only call for the check below.
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x80) {
            ascii = false;
            run += 1 + json_plain_run(text, run + 1);
        }
        out.append(text.substr(i, run - i));
        if (run == text.size())
            break;
        auto const byte = static_cast<unsigned char>(text[run]);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            out.append("\\u00");
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
        i = run + 1;
    }
    // Bytes that are not UTF-8 are rare (the listings repair names and paths before this); the encoder's
    // own replacement rule decides how they read.
    if (!ascii && !text::is_valid_utf8(text)) {
        out.resize(start);
        out.append(Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace));
        return;
    }
    out.push_back('"');
}

void append_json_number(std::string& out, std::uint64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace vorrel::commands
