#pragma once

// Shared by the text layer's system twins; not part of the core's interface.

namespace vorrel::text {

// The system's simple lower-case mapping of one code point (itself when it has none).
char32_t simple_lower(char32_t cp);

} // namespace vorrel::text
