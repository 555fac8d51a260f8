#include "commands/json_text.hpp"

#include "commands/command_table.hpp"
#include "platform/text.hpp"

#include <charconv>

namespace vorrel::commands {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t const start = out.size();
    out.push_back('"');
    bool ascii = true;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of characters that need no escape are copied whole.
        std::size_t run = i + vorrel::text::json_plain_run(text, i);
        // Bytes of other characters are copied as they are too; they only call for the check below.
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x80) {
            ascii = false;
            run += 1 + vorrel::text::json_plain_run(text, run + 1);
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
