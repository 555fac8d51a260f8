#include "storage/session_format.hpp"

#include "platform/text.hpp"
#include "storage/line_cursor.hpp"

namespace vorrel::storage {

namespace {

std::string trimmed(std::string_view value) {
    return std::string(text::trim(value));
}

// Whether the line, trimmed, can begin with "#": a line that begins with any other visible ASCII character
// cannot, and needs no trimming to tell.
bool may_be_heading(std::string_view line) {
    return line.empty() || line.front() == '#' || static_cast<unsigned char>(line.front()) <= 0x20 ||
           static_cast<unsigned char>(line.front()) >= 0x7F;
}

bool starts_section(std::string_view line) {
    return may_be_heading(line) && text::trim(line).starts_with("## ");
}

void append_media_entry(std::string& out, MediaAttachment const& media) {
    std::string_view const name =
        text::trim(media.display_name).empty() ? media.file_name : media.display_name;
    out += "- [" + media.category + "] ";
    out += name;
    out += " (" + media.file_name + ")";
    if (auto const caption = text::trim(media.caption); !caption.empty()) {
        out += "\n  - Caption: ";
        out += caption;
    }
    out += "\n  - Path: " + media.path;
}

} // namespace

std::string session_file_name(std::int64_t seconds, std::string_view slug, int counter) {
    std::string name = std::to_string(seconds) + "-" + std::string(slug);
    if (counter > 1)
        name += "-" + std::to_string(counter);
    return name + ".md";
}

RenderedSession render_session(std::string_view title, std::int64_t seconds, std::string_view session_type,
                               std::vector<SessionFieldInput> const& fields,
                               std::vector<MediaAttachment> const& media) {
    RenderedSession out;
    out.title = trimmed(title);
    if (out.title.empty()) {
        out.title = untitled_session_title;
        out.slug = "untitled-session";
    } else {
        out.slug = text::slug(out.title);
    }
    out.file_name = session_file_name(seconds, out.slug);

    std::string type = trimmed(session_type);
    if (type.empty())
        type = "Other";

    std::string& doc = out.text;
    doc = "# Session: " + out.title + "\n\n## Timestamp\n" + std::to_string(seconds) +
          "\n\n## Session Type\n" + type + "\n";
    for (auto const& field : fields) {
        auto const label = text::trim(field.label);
        if (label.empty())
            continue;
        doc += "\n## ";
        doc += label;
        doc += "\n";
        doc += text::trim(field.value);
        doc += "\n";
    }
    doc += "\n## Evidence / Media\n";
    if (media.empty()) {
        doc += no_media_text;
    } else {
        for (std::size_t i = 0; i < media.size(); ++i) {
            if (i > 0)
                doc += "\n";
            append_media_entry(doc, media[i]);
        }
    }
    doc += "\n";
    return out;
}

namespace {

// Whether the line lower-cases to the heading. ASCII lower-cases byte by byte in place, so the comparison
// runs without a copy and stops at the first difference; only a line with other characters before any
// difference needs the full mapping (which may change its length).
bool is_heading(std::string_view line, std::string_view heading) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto const c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80)
            return text::to_lower(line) == heading;
        if (i >= heading.size())
            return false;
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != static_cast<unsigned char>(heading[i]))
            return false;
    }
    return line.size() == heading.size();
}

} // namespace

std::string section_heading(std::string_view name) {
    return text::to_lower("## " + std::string(name));
}

std::string read_section(std::string_view document, std::string_view name) {
    std::string scratch;
    return std::string(read_section_view(document, section_heading(name), scratch));
}

std::string_view read_section_view(std::string_view document, std::string_view heading,
                                   std::string& scratch) {
    LineCursor lines(document);
    std::string_view line;
    bool found = false;
    while (!found && lines.next(line)) {
        // Lower-casing never makes a "#", so only lines that start with one can be the heading.
        if (!may_be_heading(line))
            continue;
        auto const trimmed_line = text::trim(line);
        found = trimmed_line.starts_with('#') && is_heading(trimmed_line, heading);
    }
    if (!found)
        return {};

    // The body's lines lie one after another in the document; only carriage returns, which the lines
    // leave out, make it differ from that stretch of the document.
    char const* body_begin = nullptr;
    char const* body_end = nullptr;
    bool carriage_return = false;
    while (lines.next(line) && !starts_section(line)) {
        if (!body_begin)
            body_begin = line.data();
        else
            carriage_return = carriage_return || *(body_end) == '\r';
        body_end = line.data() + line.size();
    }
    if (!body_begin)
        return {};
    std::string_view const stretch(body_begin, static_cast<std::size_t>(body_end - body_begin));
    if (!carriage_return)
        return text::trim(stretch);
    scratch.clear();
    LineCursor body_lines(stretch);
    bool first = true;
    while (body_lines.next(line)) {
        if (!first)
            scratch += '\n';
        first = false;
        scratch += line;
    }
    return text::trim(scratch);
}

} // namespace vorrel::storage
