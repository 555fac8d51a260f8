#include "storage/context_pack.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"
#include "storage/secret_scan.hpp"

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

// The pack fitted to `room` tokens; its left-out line speaks of `stated`, the budget the user asked for, and
// the same line without its emphasis goes to `left_out` when anything was left out.
std::string fitted_pack(PackParts const& parts, std::uint64_t generated, std::uint64_t room_tokens,
                        std::uint64_t stated, std::string& left_out) {
    ContextPack pack{
        .vorrel = parts.record,
        .direction = parts.direction,
        .generated = generated,
        .inventory = vorrel_inventory(parts.folders, parts.files),
        .media_summary = media_counts(parts.media),
    };
    std::string const short_head = render_pack_head(pack);
    pack.media_summary = media_summary(parts.media);
    std::string const full_head = render_pack_head(pack);

    // Room for the left-out line and the session context's headings, whatever they say.
    constexpr std::size_t fixed_room = 640;
    std::uint64_t const budget = room_tokens > UINT64_MAX / 4 ? UINT64_MAX : room_tokens * 4;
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
    bool const head_over =
        estimate_tokens(text) + estimate_tokens(left_out_line(sessions, media_cut, false, stated)) + 1 >
        stated;
    std::string const line = left_out_line(sessions, media_cut, head_over, stated);
    bool const nothing = sessions.older_left_out == 0 && sessions.low_signal == 0 && !media_cut;
    left_out = nothing && !head_over ? std::string() : line.substr(1, line.size() - 2);
    text.insert(title_end, line + "\n\n");
    return text;
}

// The part of the pack each line belongs to, as its headings say.
enum class PackPart { Vorrel, Direction, ActionBoard, Inventory, Media, Sessions, LowSignal };

std::string_view part_label(PackPart part) {
    switch (part) {
    case PackPart::Direction:
        return "Direction";
    case PackPart::ActionBoard:
        return "Action board";
    case PackPart::Inventory:
        return "Vorrel inventory";
    case PackPart::Media:
        return "Media summary";
    case PackPart::Sessions:
        return "Sessions";
    case PackPart::LowSignal:
        return "Low-signal sessions";
    case PackPart::Vorrel:
        break;
    }
    return "Vorrel";
}

std::optional<PackPart> heading_part(std::string_view heading) {
    if (heading == "Project Summary" || heading == "Current Build State")
        return PackPart::Direction;
    if (heading == "Next Actions")
        return PackPart::ActionBoard;
    if (heading == "Vorrel Inventory")
        return PackPart::Inventory;
    if (heading == "Media Summary")
        return PackPart::Media;
    if (heading == "Session Context" || heading == "Meaningful Sessions")
        return PackPart::Sessions;
    if (heading == "Low-Signal / Test Sessions Skipped")
        return PackPart::LowSignal;
    if (heading == "Vorrel Metadata" || heading == "How To Use This Context")
        return PackPart::Vorrel;
    return std::nullopt;
}

// Where each match sits: a session's title, a media item's name, or the part's own name. One pass over the
// lines up to the last match. A name is copied with every match in it masked, so a secret in a title does
// not come back through its finding.
std::vector<PackFinding> pack_findings(std::string_view text, std::vector<SecretMatch> const& matches,
                                       bool redact) {
    std::vector<PackFinding> findings;
    findings.reserve(matches.size());
    PackPart part = PackPart::Vorrel;
    std::size_t name_begin = 0;
    std::size_t name_end = 0; // empty: the part's own name
    std::size_t line = 0;
    for (auto const& match : matches) {
        while (line <= match.offset && line < text.size()) {
            std::size_t const end = std::min(text.find('\n', line), text.size());
            std::string_view const content = text.substr(line, end - line);
            auto const named = [&](std::size_t from, std::size_t to) {
                name_begin = line + from;
                name_end = line + to;
            };
            if (content.starts_with("## ")) {
                if (auto const next = heading_part(content.substr(3))) {
                    part = *next;
                    name_end = name_begin;
                }
            } else if (part == PackPart::Media && content.starts_with("### ")) {
                name_end = name_begin;
            } else if (part == PackPart::Media && content.starts_with("- ")) {
                named(2, content.size());
            } else if (part == PackPart::Sessions && content.starts_with("### Session: ")) {
                named(13, content.size());
            } else if (part == PackPart::LowSignal && content.starts_with("- ")) {
                named(2, std::max<std::size_t>(2, std::min(content.rfind(" | Type: "), content.size())));
            }
            line = end + 1;
        }
        std::string where;
        if (name_end > name_begin) {
            std::size_t copied = name_begin;
            auto other = std::lower_bound(matches.begin(), matches.end(), name_begin,
                                          [](SecretMatch const& m, std::size_t at) { return m.offset < at; });
            for (; other != matches.end() && other->offset < name_end; ++other) {
                where.append(text.substr(copied, other->offset - copied));
                where.append("[REDACTED:").append(other->rule).append("]");
                copied = std::min(other->offset + other->length, name_end);
            }
            where.append(text.substr(copied, name_end - copied));
        } else {
            where = part_label(part);
        }
        findings.push_back({std::move(where), std::string(match.rule), redact && !match.warning_only});
    }
    return findings;
}

// Finds the secrets of a pack and, with `redact`, replaces them.
void scan_pack(PackText& pack, bool redact) {
    auto const matches = find_secrets(pack.text);
    if (matches.empty())
        return;
    pack.findings = pack_findings(pack.text, matches, redact);
    if (redact && any_redactable(matches))
        pack.text = redact_secrets(pack.text, matches);
}

// The pack of the parts read, fitted to a budget when one is given, its secrets found and, with `redact`,
// replaced.
PackText render_parts(PackParts& parts, std::uint64_t generated, std::optional<std::uint64_t> max_tokens,
                      bool redact) {
    PackText pack;
    if (!max_tokens) {
        pack.text = whole_pack(parts, generated);
        scan_pack(pack, redact);
    } else {
        // A replacement can be longer than the secret it stands for: when the redacted pack is over the
        // budget, it is fitted again to the budget less what redaction added. Less room keeps fewer sessions
        // and so, as a rule, adds less; should it not (the media list can come back in the room a session
        // left), the next round takes that off too. A head over the budget stays over it, whatever the room.
        std::uint64_t room = *max_tokens;
        for (int attempt = 0;; ++attempt) {
            pack = {};
            pack.text = fitted_pack(parts, generated, room, *max_tokens, pack.left_out);
            std::uint64_t const before = estimate_tokens(pack.text);
            scan_pack(pack, redact);
            std::uint64_t const after = estimate_tokens(pack.text);
            if (after <= *max_tokens || before > room || attempt == 3 || room == 1)
                break;
            std::uint64_t const added = after > before ? after - before + 1 : 1;
            room = std::min(room - 1, *max_tokens > added ? *max_tokens - added : 1);
        }
    }
    pack.tokens = estimate_tokens(pack.text);
    return pack;
}

} // namespace

Result<PackText> render_context_pack(platform::Clock const& clock, fs::path const& vorrel,
                                     std::optional<std::uint64_t> max_tokens, bool redact) {
    auto parts = TRY(read_pack_parts(vorrel));
    auto const generated = TRY(epoch_seconds(clock));
    TRY(read_inventory(vorrel, parts));
    return render_parts(parts, generated, max_tokens, redact);
}

Result<WrittenPack> write_context_pack(platform::Clock const& clock, fs::path const& vorrel,
                                       std::optional<std::uint64_t> max_tokens, bool redact) {
    auto parts = TRY(read_pack_parts(vorrel));
    fs::path const context = vorrel / "context";
    TRY(platform::create_folders(context));
    auto const generated = TRY(epoch_seconds(clock));
    TRY(read_inventory(vorrel, parts));
    auto pack = render_parts(parts, generated, max_tokens, redact);
    fs::path const file = context_pack_path(vorrel);
    TRY(platform::write_file_atomic(file, pack.text));
    return WrittenPack{path_text(file), std::move(pack.left_out), pack.tokens, std::move(pack.findings)};
}

Result<std::string> generate_context_pack(platform::Clock const& clock, fs::path const& vorrel) {
    auto written = TRY(write_context_pack(clock, vorrel, std::nullopt, true));
    return std::move(written.path);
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
