#pragma once

// Windows only: the edge where the core's UTF-8 text meets the system's UTF-16.

#include <string>
#include <string_view>

namespace vorrel::platform {

// UTF-8 to UTF-16. Three-byte sequences of lone surrogates (see utf8_of) come back as those surrogates;
// other invalid bytes become U+FFFD.
std::wstring widen(std::string_view utf8);

// UTF-16 to UTF-8, lone surrogates kept as three-byte sequences so that nothing is lost.
std::string narrow(std::wstring_view utf16);

// The system's message for a Win32 error code, in UTF-8, without the line break it ends with.
std::string windows_error_text(unsigned long code);

// The message for the calling thread's last Win32 error.
std::string last_error_text();

} // namespace vorrel::platform
