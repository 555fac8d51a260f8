#include "storage/context_pack.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"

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

Result<std::string> generate_context_pack(platform::Clock const& clock, fs::path const& vorrel) {
    // A relative path would have the pack written into whatever folder the program runs in.
    TRY(require_absolute_vorrel_path(vorrel));
    Vorrel const record = context_vorrel(vorrel);
    ProjectDirection const direction = TRY(read_project_direction(vorrel));
    auto const sessions = TRY(SessionDocuments::list(vorrel));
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

    // The session context, most of the pack, is written straight after the rest rather than apart.
    ContextPack const pack{
        .vorrel = record,
        .direction = direction,
        .generated = generated,
        .inventory = vorrel_inventory(std::move(folders), std::move(files)),
        .media_summary = media_summary(media),
    };
    std::string text = render_pack_head(pack);
    append_session_context(text, sessions);
    text += '\n';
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
