// Fuzzes the session section reader. The input is a document; its first line is also used as a section
// name. When the input is valid text, a session rendered with that name as a field label and the rest as
// the value must read back as the trimmed value, as long as the value holds no line the reader takes for
// the next heading.

#include "platform/text.hpp"
#include "storage/session_format.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace vorrel;

bool is_trimmed(std::string_view text) {
    return text::trim(text).size() == text.size();
}

// A line of the value that the reader would take for a heading, or a carriage return, which the reader
// drops before a line feed, makes the round trip inexact by design.
bool reads_back_whole(std::string_view value) {
    if (value.find('\r') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= value.size()) {
        auto end = value.find('\n', start);
        if (end == std::string_view::npos)
            end = value.size();
        if (text::trim(value.substr(start, end - start)).starts_with("## "))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string_view const document(reinterpret_cast<char const*>(data), size);
    auto const newline = document.find('\n');
    std::string_view const first_line = document.substr(0, newline);
    std::string_view const rest =
        newline == std::string_view::npos ? std::string_view{} : document.substr(newline + 1);

    for (std::string_view name : {first_line, std::string_view("Session Type"), std::string_view("Timestamp"),
                                  std::string_view("Evidence / Media"), std::string_view("Next Action")})
        if (!is_trimmed(storage::read_section(document, name)))
            std::abort();

    if (!text::is_valid_utf8(document))
        return 0;
    std::string const label(text::trim(first_line));
    std::string const lower = text::to_lower(label);
    if (label.empty() || lower == "timestamp" || lower == "session type" || !reads_back_whole(rest))
        return 0;
    auto const rendered = storage::render_session("Round trip", 1700000000, "Other",
                                                  {{.label = label, .value = std::string(rest)}}, {});
    if (storage::read_section(rendered.text, label) != text::trim(rest))
        std::abort();
    return 0;
}
