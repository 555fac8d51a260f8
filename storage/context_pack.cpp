#include "storage/context_pack.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

namespace vorrel::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view no_media_line = "_No media attached._";
constexpr std::string_view evidence_section = "Evidence / Media";

constexpr std::array<std::string_view, 9> filter_words = {"asd",  "asds", "asdas", "sads", "sadas",
                                                          "sdas", "hi",   "deez",  "urmom"};

bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool is_signal_line(std::string_view line) {
    return !line.empty() && !line.starts_with('#') && !line.starts_with("- [") &&
           !line.starts_with("- Path:") && line != no_media_line && !is_number_line(line);
}

std::string remove_all(std::string text, std::string_view piece) {
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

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

std::string meaningful_entry(SessionDocument const& session) {
    auto const& e = session.entry;
    return "---\n"
           "\n"
           "### Session: " +
           e.title +
           "\n"
           "\n"
           "- Type: " +
           e.session_type + "\n- Timestamp: " + std::to_string(e.timestamp) + "\n- File: " + e.file_name +
           "\n- Path: " + e.path +
           "\n"
           "\n"
           "#### Extracted Notes\n" +
           extract_notes(session.text);
}

// The lines of trimmed_lines, one at a time: the scans of a large vorrel then keep no list of them, and the
// low-signal test can stop early.
class TrimmedLines {
  public:
    explicit TrimmedLines(std::string_view document) : m_rest(document) {}

    bool next(std::string_view& line) {
        if (m_done || m_rest.empty())
            return false;
        auto const end = m_rest.find('\n');
        line = m_rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        line = text::trim(line);
        if (end == std::string_view::npos)
            m_done = true;
        else
            m_rest.remove_prefix(end + 1);
        return true;
    }

  private:
    std::string_view m_rest;
    bool m_done = false;
};

// "/a/b/" is the folder b, as "/a/b" is; "/", "." and ".." name no folder of their own.
std::string folder_name(fs::path path) {
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return platform::utf8_of(path.filename());
}

} // namespace

fs::path context_pack_path(fs::path const& vorrel) {
    return vorrel / "context" / "context-pack.md";
}

std::vector<std::string_view> trimmed_lines(std::string_view document) {
    std::vector<std::string_view> lines;
    TrimmedLines cursor(document);
    for (std::string_view line; cursor.next(line);)
        lines.push_back(line);
    return lines;
}

bool is_number_line(std::string_view line) {
    if (line.starts_with('+'))
        line.remove_prefix(1);
    if (line.empty() || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    return error == std::errc{} && end == line.data() + line.size();
}

bool is_low_signal(std::string_view document) {
    // Past this many signal characters no rule below can call a session low-signal.
    constexpr std::size_t decided_meaningful = 180;
    std::string signal;
    bool any_signal_line = false;
    TrimmedLines lines(document);
    for (std::string_view line; lines.next(line);) {
        if (!is_signal_line(line))
            continue;
        any_signal_line = true;
        for (char const c : line)
            if (is_ascii_alphanumeric(c))
                signal.push_back(ascii_lower(c));
        if (signal.size() >= decided_meaningful)
            return false;
    }
    if (!any_signal_line)
        return true;
    if (signal.size() < 25)
        return true;
    auto const words_found =
        std::count_if(filter_words.begin(), filter_words.end(),
                      [&](std::string_view word) { return signal.find(word) != std::string::npos; });
    if (words_found >= 2 && signal.size() < decided_meaningful)
        return true;
    std::array<bool, 256> seen{};
    std::size_t distinct = 0;
    for (char const c : signal)
        if (!std::exchange(seen[static_cast<unsigned char>(c)], true))
            ++distinct;
    return distinct < 6 && signal.size() < 160;
}

std::string extract_notes(std::string_view document) {
    std::string notes;
    std::size_t count = 0;
    std::string section;
    TrimmedLines lines(document);
    for (std::string_view line; lines.next(line);) {
        if (line.starts_with("# Session:") || line == no_media_line)
            continue;
        if (line.starts_with("## Evidence / Media")) {
            section = evidence_section;
            continue;
        }
        // Everything after the evidence heading is media, never notes.
        if (section == evidence_section)
            continue;
        if (line.starts_with("## ")) {
            section = remove_all(std::string(line), "## ");
            continue;
        }
        if (line.empty() || is_number_line(line) || section.empty())
            continue;
        if (count++ > 0)
            notes += '\n';
        notes += "- ";
        notes += section;
        notes += ": ";
        notes += line;
    }
    trim_in_place(notes);
    return notes.empty() ? "_No meaningful session notes extracted._" : notes;
}

std::string session_context(std::vector<SessionDocument> const& sessions) {
    if (sessions.empty())
        return "No sessions found.";
    // The meaningful entries go straight into the result, whose room is taken once: with thousands of
    // sessions, texts built apart and joined afterwards would hold the whole context several times over.
    std::size_t room = 0;
    for (auto const& session : sessions)
        room += 2 * session.text.size() + session.entry.path.size() + 512;
    std::string out = "## Meaningful Sessions\n\n";
    out.reserve(room);
    std::size_t const meaningful_start = out.size();
    std::string low_signal_text;
    std::size_t meaningful_count = 0;
    std::size_t low_signal_count = 0;
    for (auto const& session : sessions) {
        auto const& e = session.entry;
        if (is_low_signal(session.text)) {
            if (low_signal_count++ > 0)
                low_signal_text += '\n';
            low_signal_text += "- " + e.title + " | Type: " + e.session_type + " | File: " + e.file_name +
                               " | Reason: low-signal/test-like content";
        } else {
            if (meaningful_count++ > 0)
                out += "\n\n";
            out += meaningful_entry(session);
        }
    }
    trim_in_place(out, meaningful_start);
    if (out.size() == meaningful_start)
        out += "_No meaningful sessions found yet._";
    trim_in_place(low_signal_text);
    if (low_signal_text.empty())
        low_signal_text = "_No low-signal sessions skipped._";
    out += "\n\n## Low-Signal / Test Sessions Skipped\n\n";
    out += low_signal_text;
    return out;
}

std::string media_summary(std::vector<MediaEntry> const& entries) {
    if (entries.empty())
        return "No media files found.";
    // std::string compares bytes as unsigned values, so capitals come before lower case.
    std::map<std::string, std::vector<MediaEntry const*>> groups;
    for (auto const& entry : entries)
        groups[entry.category].push_back(&entry);
    std::string out;
    bool first = true;
    for (auto const& [category, items] : groups) {
        if (!first)
            out += "\n";
        first = false;
        out += "### " + category + "\n\nTotal files: " + std::to_string(items.size()) + "\n\n";
        for (auto const* item : items) {
            bool const named = !text::trim(item->display_name).empty();
            out += "- " + (named ? item->display_name : item->file_name) + "\n";
            out += "  - File: " + item->file_name + "\n";
            out += "  - Type: " + item->media_type + "\n";
            out += "  - Path: " + item->path + "\n";
            if (auto const caption = text::trim(item->caption); !caption.empty())
                out += "  - Caption: " + std::string(caption) + "\n";
        }
    }
    return std::string(text::trim(out));
}

std::string vorrel_inventory(std::vector<std::string> folders, std::vector<std::string> files) {
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    return "### Top-Level Folders\n" + list_lines(folders, "/") + "\n\n### Top-Level Files\n" +
           list_lines(files, "");
}

std::string render_context_pack(ContextPack const& pack) {
    auto const& v = pack.vorrel;
    auto const& d = pack.direction;
    std::string const goal = direction_text(d.goal, "_No project goal saved._");
    std::string const stage = direction_text(d.stage, "_No current stage saved._");
    std::string const problem = direction_text(d.problem, "_No problem statement saved._");
    std::string const constraints = direction_text(d.constraints, "_No constraints saved._");
    std::string const next_actions = direction_text(d.next_action, "_No next actions saved._");

    std::string const generated = std::to_string(pack.generated);
    std::string out;
    out.reserve(pack.inventory.size() + pack.media_summary.size() + pack.session_context.size() +
                2 * (goal.size() + stage.size() + problem.size() + constraints.size()) + next_actions.size() +
                4096);
    // Each line goes straight into the pack: the session context alone can be tens of megabytes.
    auto const line = [&out](std::initializer_list<std::string_view> pieces) {
        for (auto const piece : pieces)
            out += piece;
        out += '\n';
    };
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
    line({"The media inventory below is grouped by category. Captions are more important than filenames. If a " "media item has no caption, do not assume what the image shows unless the user provides more " "context."});
    line({});
    line({pack.media_summary});
    line({});
    line({"## Session Context"});
    line({});
    line({pack.session_context});
    return out;
}

Vorrel context_vorrel(fs::path const& vorrel) {
    if (auto stored = read_vorrel_file(vorrel / "vorrel.json"); stored && *stored)
        return **stored;
    std::string const name = folder_name(vorrel);
    bool const has_name = !name.empty() && name != "." && name != "..";
    Vorrel fallback = fallback_vorrel(has_name ? platform::path_from_utf8(name) : fs::path("unknown-vorrel"));
    fallback.path = path_text(vorrel);
    return fallback;
}

Result<std::string> generate_context_pack(platform::Clock const& clock, fs::path const& vorrel) {
    // A relative path would have the pack written into whatever folder the program runs in.
    TRY(require_absolute_vorrel_path(vorrel));
    Vorrel const record = context_vorrel(vorrel);
    ProjectDirection const direction = TRY(read_project_direction(vorrel));
    // The listing keeps each document's text; one it could not read is empty, which makes it low-signal.
    auto const documents = TRY(list_session_documents(vorrel));
    auto media = TRY(media_walk(vorrel / "media"));
    sort_newest_first(media);

    fs::path const context = vorrel / "context";
    TRY(platform::create_folders(context));
    auto const generated = TRY(epoch_seconds(clock));

    std::vector<std::string> folders;
    std::vector<std::string> files;
    auto listing = TRY(platform::Folder::open(platform::utf8_of(vorrel)));
    std::string_view raw_name;
    platform::EntryType listed = platform::EntryType::Unknown;
    while (TRY(listing.next(raw_name, listed))) {
        if (platform::is_writer_temporary(raw_name))
            continue;
        std::string name = text::is_valid_utf8(raw_name) ? std::string(raw_name) : "unknown";
        // Links are followed; an entry that cannot be examined counts as a file.
        auto const status = listing.status(raw_name.data());
        bool const is_folder = status && status->type == platform::EntryType::Folder;
        (is_folder ? folders : files).push_back(std::move(name));
    }

    ContextPack const pack{
        .vorrel = record,
        .direction = direction,
        .generated = generated,
        .inventory = vorrel_inventory(std::move(folders), std::move(files)),
        .media_summary = media_summary(media),
        .session_context = session_context(documents),
    };
    fs::path const file = context_pack_path(vorrel);
    TRY(platform::write_file_atomic(file, render_context_pack(pack)));
    return path_text(file);
}

Result<std::string> read_context_pack(fs::path const& vorrel) {
    TRY(require_absolute_vorrel_path(vorrel));
    return platform::read_text_file(context_pack_path(vorrel));
}

Result<fs::path> context_pack_to_open(fs::path const& vorrel) {
    TRY(require_absolute_vorrel_path(vorrel));
    fs::path const file = context_pack_path(vorrel);
    if (!platform::can_examine(file))
        return Error{std::string(context_pack_not_generated_text)};
    return file;
}

} // namespace vorrel::storage
