#include "platform/text.hpp"
#include "platform/text_detail.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorrel::text {

char32_t decode_utf8(std::string_view s, std::size_t& at, Surrogates surrogates) {
    auto const lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++at;
        return invalid_sequence;
    }
    if (at + length > s.size()) {
        ++at;
        return invalid_sequence;
    }
    for (std::size_t i = 1; i < length; ++i) {
        auto const byte = static_cast<unsigned char>(s[at + i]);
        if ((byte & 0xC0) != 0x80) {
            ++at;
            return invalid_sequence;
        }
        cp = (cp << 6) | (byte & 0x3F);
    }
    bool const surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < minimum || cp > 0x10FFFF || (surrogate && surrogates == Surrogates::Refuse)) {
        ++at;
        return invalid_sequence;
    }
    at += length;
    return cp;
}

void encode_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The number of ASCII bytes from `at` on, taken many at a time: session documents, metadata files and
// paths are almost all ASCII, and every one of them is checked on reading.
std::size_t ascii_run(std::string_view s, std::size_t at) {
    std::size_t const start = at;
#if defined(__SSE2__)
    while (at + 32 <= s.size()) {
        __m128i const low = _mm_loadu_si128(reinterpret_cast<__m128i const*>(s.data() + at));
        __m128i const high = _mm_loadu_si128(reinterpret_cast<__m128i const*>(s.data() + at + 16));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)))
            break;
        at += 32;
    }
#endif
    while (at + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + at, 8);
        if (word & 0x8080808080808080ULL)
            break;
        at += 8;
    }
    while (at < s.size() && static_cast<unsigned char>(s[at]) < 0x80)
        ++at;
    return at - start;
}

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

bool json_nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char const c = text[at];
        if (in_string) {
            if (c == '\\')
                ++at;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        at += ascii_run(bytes, at);
        if (at < bytes.size() && decode_utf8(bytes, at) == invalid_sequence)
            return false;
    }
    return true;
}

std::size_t json_plain_run(std::string_view text, std::size_t at) {
    std::size_t const start = at;
#if defined(__SSE2__)
    // Sixteen at a time: a signed comparison with 0x20 also catches every byte from 0x80 up.
    __m128i const quote = _mm_set1_epi8('"');
    __m128i const backslash = _mm_set1_epi8('\\');
    __m128i const space = _mm_set1_epi8(0x20);
    while (at + 16 <= text.size()) {
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(text.data() + at));
        __m128i const stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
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
        __m128i const stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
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

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto const run = ascii_run(bytes, at);
        out.append(bytes.substr(at, run));
        at += run;
        if (at == bytes.size())
            break;
        auto const start = at;
        if (decode_utf8(bytes, at) == invalid_sequence)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(start, at - start));
    }
    return out;
}

std::string to_lower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (auto const c = utf8[at]; static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
            ++at;
            continue;
        }
        auto const start = at;
        char32_t const cp = decode_utf8(utf8, at);
        if (cp == invalid_sequence) {
            out.append(utf8.substr(start, at - start));
        } else if (cp < 0x80) {
            out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
        } else if (cp == 0x130) {
            // The one character whose full mapping differs from the simple one the system gives.
            out += "i\xCC\x87";
        } else if (cp == 0x212A) {
            // KELVIN SIGN lower-cases to an ASCII k, so it decides a slug; not every system's table has it
            // (Wine's leaves it as it is), and a slug must not depend on the system.
            out.push_back('k');
        } else {
            encode_utf8(simple_lower(cp), out);
        }
    }
    return out;
}

std::string_view trim_white_space(std::string_view utf8) {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t next = begin;
        char32_t const cp = decode_utf8(utf8, next);
        if (cp == invalid_sequence || !is_white_space(cp))
            break;
        begin = next;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80)
            --start;
        std::size_t next = start;
        char32_t const cp = decode_utf8(utf8, next);
        if (cp == invalid_sequence || next != end || !is_white_space(cp))
            break;
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

std::string slug(std::string_view utf8) {
    std::string const lower = to_lower(utf8);
    std::string out;
    bool pending_hyphen = false;
    for (char const c : lower) {
        if (is_ascii_alphanumeric(c)) {
            if (pending_hyphen && !out.empty())
                out.push_back('-');
            pending_hyphen = false;
            out.push_back(c);
        } else {
            // Each byte of a multi-byte character is a non-ASCII byte, so the whole character joins one run.
            pending_hyphen = true;
        }
    }
    return out;
}

std::string fit_slug(std::string slug, std::size_t max_bytes) {
    if (slug.size() > max_bytes)
        slug.resize(max_bytes);
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return slug;
}

namespace {

// Longest shown path and longest error text, in bytes; what is cut goes from the middle.
constexpr std::size_t shown_path_limit = 240;
constexpr std::size_t error_text_limit = 1000;

void append_escaped(std::string& out, char32_t cp) {
    static constexpr char digits[] = "0123456789abcdef";
    switch (cp) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (cp < 0x80) {
        out += "\\x";
        out.push_back(digits[(cp >> 4) & 0xF]);
        out.push_back(digits[cp & 0xF]);
        return;
    }
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(cp >> shift) & 0xF]);
}

// C0 and C1 controls, DEL, and the Unicode line and paragraph separators all break or colour a line.
bool is_control(char32_t cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

std::string escaped(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto const start = at;
        char32_t const cp = decode_utf8(bytes, at);
        if (cp == invalid_sequence)
            out += "\xEF\xBF\xBD";
        else if (is_control(cp))
            append_escaped(out, cp);
        else
            out.append(bytes.substr(start, at - start));
    }
    return out;
}

// Keeps the first and last bytes of a valid UTF-8 text around "…" so that the whole fits `limit`.
std::string shortened(std::string text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    constexpr std::string_view ellipsis = "\xE2\x80\xA6";
    std::size_t const keep = limit - ellipsis.size();
    std::size_t head = keep / 2;
    std::size_t tail_start = text.size() - (keep - head);
    auto const continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    while (head > 0 && continuation(head))
        --head;
    while (tail_start < text.size() && continuation(tail_start))
        ++tail_start;
    return text.substr(0, head) + std::string(ellipsis) + text.substr(tail_start);
}

// A text far beyond the limit is escaped only near its two ends, which is all that is kept of it.
std::string escaped_and_shortened(std::string_view text, std::size_t limit) {
    if (text.size() <= 4 * limit)
        return shortened(escaped(text), limit);
    return shortened(escaped(text.substr(0, 2 * limit)) + escaped(text.substr(text.size() - 2 * limit)),
                     limit);
}

} // namespace

std::string shown_path(std::string_view path) {
    return escaped_and_shortened(path, shown_path_limit);
}

std::string one_line(std::string_view text) {
    return escaped_and_shortened(text, error_text_limit);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (!from.empty() && text.substr(at, from.size()) == from) {
            out += to;
            at += from.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string hex_digest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[static_cast<std::size_t>(i)] = digits[hash & 0xf];
    return out;
}

} // namespace vorrel::text
