#include "storage/session_format.hpp"

#include "platform/text.hpp"

namespace vorrel::storage {

namespace {

std::string trimmed(std::string_view value) {
    return std::string(text::trim(value));
}

std::vector<std::string_view> split_lines(std::string_view document, std::string& normalised) {
    normalised.clear();
    normalised.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (document[i] == '\r' && i + 1 < document.size() && document[i + 1] == '\n')
            continue;
        normalised.push_back(document[i]);
    }
    std::vector<std::string_view> lines;
    std::string_view rest = normalised;
    while (!rest.empty()) {
        auto const end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

bool starts_section(std::string_view line) {
    return text::trim(line).starts_with("## ");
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

std::string read_section(std::string_view document, std::string_view name) {
    std::string normalised;
    auto const lines = split_lines(document, normalised);
    std::string const heading = text::to_lower("## " + std::string(name));

    std::size_t at = 0;
    while (at < lines.size() && text::to_lower(text::trim(lines[at])) != heading)
        ++at;
    if (at == lines.size())
        return {};

    std::string body;
    for (std::size_t i = at + 1; i < lines.size() && !starts_section(lines[i]); ++i) {
        if (i > at + 1)
            body += '\n';
        body += lines[i];
    }
    return trimmed(body);
}

} // namespace vorrel::storage
