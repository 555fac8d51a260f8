#include "storage/context_pack.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"

#include <algorithm>
#include <cstdint>

namespace vorrel::storage {

namespace fs = std::filesystem;

namespace {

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

Vorrel context_vorrel(fs::path const& vorrel) {
    if (auto stored = read_vorrel_file(vorrel / "vorrel.json"); stored && *stored)
        return **stored;
    std::string const name = folder_name(vorrel);
    bool const has_name = !name.empty() && name != "." && name != "..";
    Vorrel fallback = fallback_vorrel(has_name ? platform::path_from_utf8(name) : fs::path("unknown-vorrel"));
    fallback.path = path_text(vorrel);
    return fallback;
}

namespace {

// What a pack is made of, read from the vorrel.
struct PackParts {
    Vorrel record{};
    ProjectDirection direction{};
    SessionDocuments sessions{};
    std::vector<MediaEntry> media{};
    std::vector<std::string> folders{};
    std::vector<std::string> files{};
};

Result<PackParts> read_pack_parts(fs::path const& vorrel) {
    // A relative path would have the pack written into whatever folder the program runs in.
    TRY(require_absolute_vorrel_path(vorrel));
    // Each part is read into its own variable first: a failure leaving the middle of an initializer would
    // skip destroying the members built before it.
    Vorrel record = context_vorrel(vorrel);
    ProjectDirection direction = TRY(read_project_direction(vorrel));
    PackParts parts{.record = std::move(record), .direction = std::move(direction)};
    parts.sessions = TRY(SessionDocuments::list(vorrel));
    parts.media = TRY(media_walk(vorrel / "media"));
    sort_newest_first(parts.media);
    return parts;
}

Result<void> read_inventory(fs::path const& vorrel, PackParts& parts) {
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
        (is_folder ? parts.folders : parts.files).push_back(std::move(name));
    }
    return {};
}

// The whole pack, as it has always been written.
std::string whole_pack(PackParts& parts, std::uint64_t generated) {
    // The session context, most of the pack, is written straight after the rest rather than apart.
    ContextPack const pack{
        .vorrel = parts.record,
        .direction = parts.direction,
        .generated = generated,
        .inventory = vorrel_inventory(std::move(parts.folders), std::move(parts.files)),
        .media_summary = media_summary(parts.media),
    };
    std::string text = render_pack_head(pack);
    append_session_context(text, parts.sessions);
    text += '\n';
    return text;
}

std::string grouped_number(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (auto at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string counted(std::size_t count, std::string_view what) {
    return grouped_number(count) + " " + std::string(what) + (count == 1 ? " session" : " sessions");
}

// "_42 older sessions and the media file list left out to fit 32,000 tokens (estimated)._"
std::string left_out_line(FittedSessions const& sessions, bool media_cut, bool head_over,
                          std::uint64_t max_tokens) {
    std::vector<std::string> parts;
    if (sessions.older_left_out > 0)
        parts.push_back(counted(sessions.older_left_out, "older"));
    if (sessions.low_signal > 0)
        parts.push_back(counted(sessions.low_signal, "low-signal"));
    if (media_cut)
        parts.push_back("the media file list");
    std::string what;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            what += i + 1 == parts.size() ? " and " : ", ";
        what += parts[i];
    }
    if (what.empty())
        what = "Nothing";
    std::string line = "_" + what + " left out to fit " + grouped_number(max_tokens) + " tokens (estimated).";
    if (head_over)
        line += " The vorrel's metadata and direction alone are over that budget; they are always kept.";
    return line + "_";
}

std::string fitted_pack(PackParts& parts, std::uint64_t generated, std::uint64_t max_tokens) {
    ContextPack pack{
        .vorrel = parts.record,
        .direction = parts.direction,
        .generated = generated,
        .inventory = vorrel_inventory(std::move(parts.folders), std::move(parts.files)),
        .media_summary = media_counts(parts.media),
    };
    std::string const short_head = render_pack_head(pack);
    pack.media_summary = media_summary(parts.media);
    std::string const full_head = render_pack_head(pack);

    // Room for the left-out line and the session context's headings, whatever they say.
    constexpr std::size_t fixed_room = 640;
    std::uint64_t const budget = max_tokens > UINT64_MAX / 4 ? UINT64_MAX : max_tokens * 4;
    std::uint64_t const taken = short_head.size() + fixed_room;
    std::size_t const room =
        budget > taken ? static_cast<std::size_t>(std::min<std::uint64_t>(budget - taken, SIZE_MAX)) : 0;
    FittedSessions const sessions = fitted_session_context(parts.sessions, room);
    std::size_t const left = room - sessions.text.size();
    bool const media_fits =
        full_head.size() <= short_head.size() || full_head.size() - short_head.size() <= left;
    bool const media_cut = !media_fits && !parts.media.empty();

    std::string text = media_fits ? full_head : short_head;
    std::size_t const title_end = text.find("\n\n") + 2;
    if (sessions.kept + sessions.older_left_out + sessions.low_signal == 0) {
        text += "No sessions found.";
    } else {
        text += "## Meaningful Sessions\n\n";
        if (sessions.kept > 0)
            text += sessions.text;
        else
            text += sessions.older_left_out > 0 ? "_No session fits the budget._"
                                                : "_No meaningful sessions found yet._";
        text += "\n\n## Low-Signal / Test Sessions Skipped\n\n";
        text += sessions.low_signal > 0 ? "_" + counted(sessions.low_signal, "low-signal") + " left out._"
                                        : "_No low-signal sessions skipped._";
    }
    text += '\n';
    // The line goes under the title, so an assistant reads it first. Only the head can make the pack larger
    // than the budget, and then the line says so.
    std::string line = left_out_line(sessions, media_cut, false, max_tokens) + "\n\n";
    if (estimate_tokens(text) + estimate_tokens(line) + 1 > max_tokens)
        line = left_out_line(sessions, media_cut, true, max_tokens) + "\n\n";
    text.insert(title_end, line);
    return text;
}

} // namespace

Result<PackText> render_context_pack(platform::Clock const& clock, fs::path const& vorrel,
                                     std::optional<std::uint64_t> max_tokens) {
    auto parts = TRY(read_pack_parts(vorrel));
    auto const generated = TRY(epoch_seconds(clock));
    TRY(read_inventory(vorrel, parts));
    PackText pack;
    pack.text = max_tokens ? fitted_pack(parts, generated, *max_tokens) : whole_pack(parts, generated);
    pack.tokens = estimate_tokens(pack.text);
    return pack;
}

Result<std::string> generate_context_pack(platform::Clock const& clock, fs::path const& vorrel) {
    auto parts = TRY(read_pack_parts(vorrel));
    fs::path const context = vorrel / "context";
    TRY(platform::create_folders(context));
    auto const generated = TRY(epoch_seconds(clock));
    TRY(read_inventory(vorrel, parts));
    std::string const text = whole_pack(parts, generated);
    fs::path const file = context_pack_path(vorrel);
    TRY(platform::write_file_atomic(file, text));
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
