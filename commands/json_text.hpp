#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorrel::commands {

// Appends `text` as a JSON string exactly as the table's encoder (compact, UTF-8 kept, invalid bytes
// replaced) writes it, so an answer written straight into text is byte for byte the one the value tree
// would have given.
void append_json_string(std::string& out, std::string_view text);

// Appends `"key":` after a "," unless it is the first member.
inline void append_json_key(std::string& out, std::string_view key, bool first) {
    if (!first)
        out.push_back(',');
    out.push_back('"');
    out.append(key);
    out.append("\":");
}

void append_json_number(std::string& out, std::uint64_t value);

// How many bytes from `at` on are printable ASCII other than '"' and '\\': the bytes a JSON string holds
// as they are, whether it is being written or read back. Taken eight at a time, since the texts are long and
// almost all plain.
std::size_t json_plain_run(std::string_view text, std::size_t at);

} // namespace vorrel::commands
