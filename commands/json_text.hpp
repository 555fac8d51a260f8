#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorrel::commands {

// Appends `text` as a JSON string exactly as the table's encoder (compact, UTF-8 kept, invalid bytes
// replaced) writes it, so an answer written straight into text is byte for byte the one the value tree
// would have given.
void append_json_string(std::string& out, std::string_view text);

void append_json_number(std::string& out, std::uint64_t value);

} // namespace vorrel::commands
