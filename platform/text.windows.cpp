/*
 * Lower-cases one code point by the system's invariant-culture mapping, sent as UTF-16 and taken
 * back only when the answer is one code point.
 */
#include "platform/text_detail.hpp"

#include <windows.h>

namespace vorrel::text {

// The system's invariant-culture mapping, so the result does not depend on the user's language settings.
char32_t simple_lower(char32_t cp) {
    wchar_t in[2];
    int length = 1;
    // Beyond U+FFFF the code point goes as a surrogate pair: U+1F600 gives 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
        in[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        length = 2;
    } else {
        in[0] = static_cast<wchar_t>(cp);
    }
    wchar_t out[4];
    int const got =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, length, out, 4, nullptr, nullptr, 0);
    if (got == 1 && (out[0] < 0xD800 || out[0] > 0xDFFF))
        return out[0];
    if (got == 2 && out[0] >= 0xD800 && out[0] <= 0xDBFF && out[1] >= 0xDC00 && out[1] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
    // A failed call, a lone surrogate or a mapping to several code points keeps the code point.
    return cp;
}

} // namespace vorrel::text
