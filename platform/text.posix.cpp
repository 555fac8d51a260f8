#include "platform/text_detail.hpp"

#include <cwctype>
#include <locale.h>

namespace vorrel::text {

// The C library's Unicode tables, whatever locale the program runs in.
char32_t simple_lower(char32_t cp) {
    static locale_t const locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale)) : cp;
}

} // namespace vorrel::text
