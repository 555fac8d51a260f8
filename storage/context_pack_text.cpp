/*
 * Builds the Markdown text of a context pack: the head (title, usage note, vorrel metadata,
 * direction, next actions, inventory, media summary) and the session context that follows it.
 * Sessions are summarised through visitors handed to SessionDocuments::visit. SessionContextWriter
 * appends every document, with meaningful ones as full entries carrying extracted notes and
 * low-signal ones as one-line entries gathered apart and placed after them. FittingWriter keeps
 * meaningful entries only while they fit a byte room and counts the rest. Both build entries with
 * append_meaningful_entry, so a fitted entry is the same text as a whole one; SessionContextWriter
 * needs finish() after its last document to close its sections.
 */
#include "storage/context_pack_text.hpp"

#include "platform/text.hpp"
#include "storage/session_signal.hpp"

#include <algorithm>
#include <charconv>
#include <map>

namespace vorrel::storage {

namespace {

// A "## " heading whose text equals this, once its "## " pieces are removed, also ends a
// document's notes.
constexpr std::string_view evidence_section = "Evidence / Media";

// The search resumes at the index of the removal, so remove_all("## A ## B", "## ") gives "A B".
void remove_all(std::string& text, std::string_view piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

// Any 64-bit value has at most 20 digits, so 24 bytes always suffice; only the digits written are
// appended.
void append_number(std::string& out, std::uint64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A blank or all-white-space value gives the placeholder; otherwise the value without its outer
// white space.
std::string direction_text(std::string const& value, std::string_view placeholder) {
    auto const trimmed = text::trim(value);
    return std::string(trimmed.empty() ? placeholder : trimmed);
}

// Trims the text from `from` on, leaving what comes before it alone.
void trim_in_place(std::string& value, std::size_t from = 0) {
    std::string_view const part = std::string_view(value).substr(from);
    auto const trimmed = text::trim(part);
    if (trimmed.size() == part.size())
        return;
    auto const leading = static_cast<std::size_t>(trimmed.data() - part.data());
    value.erase(from + leading + trimmed.size());
    value.erase(from, leading);
}

// An empty list gives "- None"; otherwise one "- name<suffix>" line per name, with no newline
// after the last.
std::string list_lines(std::vector<std::string> const& names, std::string_view suffix) {
    if (names.empty())
        return "- None";
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += "- " + names[i] + std::string(suffix);
    }
    return out;
}

// Appends the notes of a document and trims them; the placeholder when none are left.
void append_notes(std::string& out, std::string_view document) {
    // `start` marks where this document's notes begin, so the trim and the placeholder check touch
    // only them.
    std::size_t const start = out.size();
    std::size_t count = 0;
    std::string section;
    bool in_evidence = false;
    TrimmedLines lines(document);
    for (std::string_view line; lines.next(line);) {
        if (line.starts_with("# Session:") || line == no_media_line)
            continue;
        // A prefix match, so a heading with more text after "Evidence / Media" also starts the
        // media part.
        if (line.starts_with("## Evidence / Media")) {
            in_evidence = true;
            continue;
        }
        // Everything after the evidence heading is media, never notes.
        if (in_evidence)
            continue;
        // remove_all takes every "## " out of the heading, so "## ## Evidence / Media" also
        // reaches the evidence section here.
        if (line.starts_with("## ")) {
            section.assign(line);
            remove_all(section, "## ");
            in_evidence = section == evidence_section;
            continue;
        }
        // Lines before the first section heading have no section and are dropped, as are blank
        // lines and lines is_number_line accepts.
        if (line.empty() || is_number_line(line) || section.empty())
            continue;
        // Each note is "- Section: line": "## Goals" followed by "Ship it" gives "- Goals: Ship
        // it".
        if (count++ > 0)
            out += '\n';
        out += "- ";
        out += section;
        out += ": ";
        out += line;
    }
    trim_in_place(out, start);
    if (out.size() == start)
        out += "_No meaningful session notes extracted._";
}

// The "### Session: " line carries the title that pack_findings in context_pack.cpp reads back as
// a finding's place, so its prefix must stay as it is.
void append_meaningful_entry(std::string& out, SessionListView const& e, std::string_view text) {
    out += "---\n\n### Session: ";
    out += e.title;
    out += "\n\n- Type: ";
    out += e.session_type;
    out += "\n- Timestamp: ";
    append_number(out, e.timestamp);
    out += "\n- File: ";
    out += e.file_name;
    out += "\n- Path: ";
    out += e.path;
    out += "\n\n#### Extracted Notes\n";
    append_notes(out, text);
}

// Writes the session context onto the end of a text, one document at a time in the listing's order.
class SessionContextWriter final : public SessionDocumentVisitor {
  public:
    // Holds a reference: the string must outlive the writer.
    explicit SessionContextWriter(std::string& out) : m_out(out) {}

    // Room for the usual document's entry; a larger one makes the text grow as any text does.
    void count(std::size_t documents) override { m_out.reserve(m_out.size() + documents * 3072 + 256); }

    // session_context calls add directly, without a listing.
    void document(SessionListView const& entry, std::string_view text) override { add(entry, text); }

    void add(SessionListView const& e, std::string_view text) {
        // The heading is written only when a first document arrives; with none, finish writes "No
        // sessions found." instead.
        if (!m_started) {
            m_out += "## Meaningful Sessions\n\n";
            m_meaningful_start = m_out.size();
            m_started = true;
        }
        // Low-signal entries wait in their own string and go after every meaningful entry, under
        // their own heading.
        if (is_low_signal(text)) {
            if (m_low_signal_count++ > 0)
                m_low_signal_text += '\n';
            m_low_signal_text += "- ";
            m_low_signal_text += e.title;
            m_low_signal_text += " | Type: ";
            m_low_signal_text += e.session_type;
            m_low_signal_text += " | File: ";
            m_low_signal_text += e.file_name;
            m_low_signal_text += " | Reason: low-signal/test-like content";
        } else {
            if (m_meaningful_count++ > 0)
                m_out += "\n\n";
            append_meaningful_entry(m_out, e, text);
        }
    }

    // Must be called once, after the last document; trimming from m_meaningful_start drops the
    // last entry's trailing newline and tells whether any entry was written.
    void finish() {
        if (!m_started) {
            m_out += "No sessions found.";
            return;
        }
        trim_in_place(m_out, m_meaningful_start);
        if (m_out.size() == m_meaningful_start)
            m_out += "_No meaningful sessions found yet._";
        trim_in_place(m_low_signal_text);
        if (m_low_signal_text.empty())
            m_low_signal_text = "_No low-signal sessions skipped._";
        m_out += "\n\n## Low-Signal / Test Sessions Skipped\n\n";
        m_out += m_low_signal_text;
    }

  private:
    std::string& m_out;
    bool m_started = false;
    std::size_t m_meaningful_start = 0;
    std::string m_low_signal_text;
    std::size_t m_meaningful_count = 0;
    std::size_t m_low_signal_count = 0;
};

// Keeps the meaningful sessions, in order, while they fit; everything after the first that does not is left
// out, so what the pack holds is always the newest stretch of work.
class FittingWriter final : public SessionDocumentVisitor {
  public:
    // `room` is in bytes of session text, separators included.
    FittingWriter(FittedSessions& out, std::size_t room) : m_out(out), m_room(room) {}

    void count(std::size_t) override {}

    // Low-signal documents are counted and never kept, whether or not the room is full.
    void document(SessionListView const& entry, std::string_view text) override {
        if (is_low_signal(text)) {
            ++m_out.low_signal;
            return;
        }
        // After one entry has not fit, each later meaningful one is counted as left out, even one
        // small enough to fit.
        if (m_full) {
            ++m_out.older_left_out;
            return;
        }
        m_entry.clear();
        append_meaningful_entry(m_entry, entry, text);
        // The separator is part of the fit: with room 5000 and 3000 bytes kept, a 1999-byte entry
        // needs 5001 and does not fit.
        std::size_t const separator = m_out.kept > 0 ? 2 : 0;
        if (m_out.text.size() + separator + m_entry.size() > m_room) {
            m_full = true;
            ++m_out.older_left_out;
            return;
        }
        if (separator > 0)
            m_out.text += "\n\n";
        m_out.text += m_entry;
        ++m_out.kept;
    }

  private:
    FittedSessions& m_out;
    std::size_t m_room;
    std::string m_entry;
    bool m_full = false;
};

} // namespace

// Four bytes a token, rounded up: 0 bytes give 0, 1 to 4 give 1, 5 give 2.
std::uint64_t estimate_tokens(std::string_view text) {
    return (text.size() + 3) / 4;
}

// The counts of media_summary without the item lists, with a closing line saying the list was left
// out; categories come in the map's byte order.
std::string media_counts(std::vector<MediaEntry> const& entries) {
    if (entries.empty())
        return "No media files found.";
    std::map<std::string, std::size_t> groups;
    for (auto const& entry : entries)
        ++groups[entry.category];
    std::string out;
    for (auto const& [category, count] : groups) {
        out += out.empty() ? "### " : "\n### ";
        out += category;
        out += "\n\nTotal files: ";
        append_number(out, count);
        out += "\n";
    }
    out += "\n_The list of media files was left out to fit the budget._";
    return out;
}

// Documents are offered in the listing's order, so which sessions are kept depends on that order.
FittedSessions fitted_session_context(SessionDocuments const& documents, std::size_t room) {
    FittedSessions fitted;
    FittingWriter writer(fitted, room);
    documents.visit(writer);
    return fitted;
}

std::string extract_notes(std::string_view document) {
    std::string notes;
    append_notes(notes, document);
    return notes;
}

// Reserves about twice each document's size plus its path and 512 bytes, then adds the sessions in
// the vector's order.
std::string session_context(std::vector<SessionDocument> const& sessions) {
    std::string out;
    std::size_t room = 256;
    for (auto const& session : sessions)
        room += 2 * session.text.size() + session.entry.path.size() + 512;
    out.reserve(room);
    SessionContextWriter writer(out);
    for (auto const& session : sessions)
        writer.add(SessionListView::of(session.entry), session.text);
    writer.finish();
    return out;
}

void append_session_context(std::string& out, SessionDocuments const& documents) {
    // Each document is summarised as the listing reads it; one it could not read is empty, which makes it
    // low-signal.
    SessionContextWriter writer(out);
    // finish() closes the sections even when the listing offered no document.
    documents.visit(writer);
    writer.finish();
}

std::string media_summary(std::vector<MediaEntry> const& entries) {
    if (entries.empty())
        return "No media files found.";
    // std::string compares bytes as unsigned values, so capitals come before lower case.
    std::map<std::string, std::vector<MediaEntry const*>> groups;
    // The pointers point into `entries`, which outlives the map; items keep their input order
    // within a category.
    for (auto const& entry : entries)
        groups[entry.category].push_back(&entry);
    std::string out;
    bool first = true;
    for (auto const& [category, items] : groups) {
        if (!first)
            out += "\n";
        first = false;
        out += "### ";
        out += category;
        out += "\n\nTotal files: ";
        append_number(out, items.size());
        out += "\n\n";
        for (auto const* item : items) {
            // A blank display name falls back to the file name.
            bool const named = !text::trim(item->display_name).empty();
            out += "- ";
            out += named ? item->display_name : item->file_name;
            out += "\n  - File: ";
            out += item->file_name;
            out += "\n  - Type: ";
            out += item->media_type;
            out += "\n  - Path: ";
            out += item->path;
            out += "\n";
            if (auto const caption = text::trim(item->caption); !caption.empty()) {
                out += "  - Caption: ";
                out += caption;
                out += "\n";
            }
        }
    }
    // Removes the newline after the last item.
    trim_in_place(out);
    return out;
}

// Taken by value, so the caller's vectors stay unsorted; names sort by bytes.
std::string vorrel_inventory(std::vector<std::string> folders, std::vector<std::string> files) {
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    return "### Top-Level Folders\n" + list_lines(folders, "/") + "\n\n### Top-Level Files\n" +
           list_lines(files, "");
}

std::string render_pack_head(ContextPack const& pack) {
    auto const& v = pack.vorrel;
    auto const& d = pack.direction;
    std::string const goal = direction_text(d.goal, "_No project goal saved._");
    std::string const stage = direction_text(d.stage, "_No current stage saved._");
    std::string const problem = direction_text(d.problem, "_No problem statement saved._");
    std::string const constraints = direction_text(d.constraints, "_No constraints saved._");
    std::string const next_actions = direction_text(d.next_action, "_No next actions saved._");

    std::string const generated = std::to_string(pack.generated);
    std::string out;
    // The four direction fields count twice, as each appears under both Project Summary and
    // Current Build State.
    out.reserve(pack.inventory.size() + pack.media_summary.size() +
                2 * (goal.size() + stage.size() + problem.size() + constraints.size()) + next_actions.size() +
                4096);
    // Each line goes straight into the pack: the session context alone can be tens of megabytes.
    auto const line = [&out](std::initializer_list<std::string_view> pieces) {
        for (auto const piece : pieces)
            out += piece;
        out += '\n';
    };
    // fitted_pack in context_pack.cpp inserts its left-out line after the first blank line, which
    // is the one following this title.
    line({"# AI Context Pack: ", v.name});
    line({});
    line({"Generated Unix Timestamp: ", generated});
    line({});
    line({"## How To Use This Context"});
    line({});
    line({"This file is a project-state summary for AI assistants. Treat the Project Summary, Current Build "
          "State, "
          "Active Next Actions, and Meaningful Sessions as the strongest context. Treat Low-Signal / Test "
          "Sessions as intentionally ignored unless the user asks about them directly."});
    line({});
    // The "## " headings here are matched exactly by heading_part in context_pack.cpp, so renaming
    // one changes which part a finding is placed in.
    line({"## Vorrel Metadata"});
    line({});
    line({"- Name: ", v.name});
    line({"- Slug: ", v.slug});
    line({"- Type: ", v.kind});
    line({"- Path: ", v.path});
    line({});
    line({"## Project Summary"});
    line({});
    line({"The project is currently defined as: ", goal});
    line({});
    line({"Current stage: ", stage});
    line({});
    line({"Problem being solved: ", problem});
    line({});
    line({"Primary constraints: ", constraints});
    line({});
    line({"## Current Build State"});
    line({});
    line({"### Goal"});
    line({goal});
    line({});
    line({"### Stage"});
    line({stage});
    line({});
    line({"### Problem"});
    line({problem});
    line({});
    line({"### Constraints"});
    line({constraints});
    line({});
    line({"## Next Actions"});
    line({});
    line({next_actions});
    line({});
    line({"## Vorrel Inventory"});
    line({});
    line({pack.inventory});
    line({});
    line({"## Media Summary"});
    line({});
    line(
        {"The media inventory below is grouped by category. Captions are more important than filenames. If a "
         "media item has no caption, do not assume what the image shows unless the user provides more "
         "context."});
    line({});
    line({pack.media_summary});
    line({});
    // The head ends with this heading and a blank line; the caller appends the session context
    // straight after it.
    line({"## Session Context"});
    line({});
    return out;
}

} // namespace vorrel::storage
