#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

// One labelled field of a new session, as the page's form sends it.
struct SessionFieldInput {
    std::string label{};
    std::string value{};

    bool operator==(SessionFieldInput const&) const = default;
};

// A copied media file attached to a new session: the record the media store answers, passed back unchanged.
struct MediaAttachment {
    std::string file_name{};
    std::string path{};
    std::string category{};
    std::string media_type{};
    std::string display_name{};
    std::string caption{};

    bool operator==(MediaAttachment const&) const = default;
};

struct RenderedSession {
    std::string title;     // trimmed, or "Untitled Session"
    std::string slug;      // of the title, or "untitled-session"
    std::string file_name; // seconds, "-", slug, ".md"
    std::string text;      // the whole document
};

inline constexpr std::string_view untitled_session_title = "Untitled Session";
inline constexpr std::string_view no_media_text = "_No media attached._";

// The document a new session is written as. Title, type, labels and values are trimmed; fields with a
// blank label are dropped.
RenderedSession render_session(std::string_view title, std::int64_t seconds, std::string_view session_type,
                               std::vector<SessionFieldInput> const& fields,
                               std::vector<MediaAttachment> const& media);

// The session file name for a given creation second and slug; `counter` above 1 tells apart sessions of the
// same second and slug ("100-fit-2.md") while keeping the seconds prefix that the listing reads.
std::string session_file_name(std::int64_t seconds, std::string_view slug, int counter = 1);

// The text under the first "## <name>" line (matched trimmed and case-insensitively) up to the next line
// that, trimmed, begins with "## "; trimmed, and empty when there is no such heading.
std::string read_section(std::string_view document, std::string_view name);

// The line `read_section` looks for, lower-cased: made once, it serves any number of documents.
std::string section_heading(std::string_view name);
// `read_section` under a heading made by `section_heading`, as a view: into the document, or into
// `scratch` when the section's lines end in carriage returns.
std::string_view read_section_view(std::string_view document, std::string_view heading, std::string& scratch);

} // namespace vorrel::storage
