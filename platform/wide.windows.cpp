/*
 * Converts text between UTF-8 and the UTF-16 that wchar_t holds on Windows, and turns Windows
 * error codes into UTF-8 messages; surrogates without a partner pass through both directions as
 * single code points.
 */
#include "platform/wide.hpp"
#include "platform/text_detail.hpp"

#include <windows.h>

namespace vorrel::platform {

namespace {

// Everything invalid but a lone surrogate becomes one replacement character per byte.
char32_t decode(std::string_view utf8, std::size_t& at) {
    char32_t const cp = text::decode_utf8(utf8, at, text::Surrogates::Accept);
    return cp == text::invalid_sequence ? 0xFFFD : cp;
}

} // namespace

std::wstring widen(std::string_view utf8) {
    std::wstring out;
    // An upper bound: each UTF-8 byte yields at most one UTF-16 unit, since a four-byte sequence
    // becomes two.
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t const cp = decode(utf8, at);
        // For example U+1F600: 0x1F600 - 0x10000 = 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00
        // + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            out.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
    }
    return out;
}

std::string narrow(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t cp = utf16[at];
        // Only a high surrogate with a low one right after it is joined; any other unit is encoded
        // on its own.
        if (cp >= 0xD800 && cp <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
            utf16[at + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(utf16[at + 1]) - 0xDC00);
            ++at;
        }
        text::encode_utf8(cp, out);
    }
    return out;
}

std::string windows_error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
    // buffer, hence the cast of &buffer.
    DWORD const length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer)
        return "Windows error " + std::to_string(code);
    std::wstring_view message(buffer, length);
    // System messages end with a line break, which would otherwise end up inside the caller's
    // text.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.remove_suffix(1);
    std::string out = narrow(message);
    ::LocalFree(buffer);
    return out;
}

std::string last_error_text() {
    return windows_error_text(::GetLastError());
}

} // namespace vorrel::platform
