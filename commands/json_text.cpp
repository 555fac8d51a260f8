#include "commands/json_text.hpp"

#include "commands/command_table.hpp"
#include "platform/text.hpp"

#include <charconv>

namespace vorrel::commands {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    bool plain = true;
    std::size_t const start = out.size();
    for (char const c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            plain = false;
            out.push_back(c);
            continue;
        }
        switch (c) {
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
            if (byte < 0x20) {
                out.append("\\u00");
                out.push_back(hex[byte >> 4]);
                out.push_back(hex[byte & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    // Bytes that are not UTF-8 are rare (the listings repair names and paths before this); the encoder's
    // own replacement rule decides how they read.
    if (!plain && !text::is_valid_utf8(text)) {
        out.resize(start - 1);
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
