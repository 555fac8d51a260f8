#include "storage/media_store.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/workspace.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

namespace vorrel::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view metadata_suffix = ".vorrel-media.json";

// The extension starts after the last dot; a name whose only dot leads it (".bashrc") has none.
std::size_t extension_dot(std::string const& name) {
    auto const dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

bool has_usable_name(std::string const& name) {
    return !name.empty() && name != "." && name != "..";
}

bool exists_as_entry(fs::path const& path) {
    return platform::file_status(path, platform::Links::Keep).has_value();
}

std::uint64_t modification_seconds(platform::FileStatus const& info) {
    return info.modified_seconds < 0 ? 0 : static_cast<std::uint64_t>(info.modified_seconds);
}

// "photo.jpg" → "photo-2.jpg", "README" → "README-2": the counter goes before the extension so the
// media type stays what it was.
std::string numbered_name(std::string const& name, int counter) {
    if (counter == 1)
        return name;
    auto const dot = extension_dot(name);
    std::string const suffix = "-" + std::to_string(counter);
    if (dot == std::string::npos)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Copies under the first name of the batch folder that neither a file nor a metadata file holds yet, so
// a second attach within the same second never replaces the first one's copy or its caption.
Result<fs::path> copy_without_replacing(fs::path const& source, fs::path const& batch,
                                        std::string const& name) {
    for (int counter = 1;; ++counter) {
        fs::path const destination = batch / numbered_name(name, counter);
        if (exists_as_entry(destination) || exists_as_entry(media_metadata_path(destination)))
            continue;
        if (TRY(platform::copy_file_exclusive(source, destination)) == platform::CreateOutcome::Created)
            return destination;
    }
}

struct Walk {
    std::vector<MediaEntry>& out;
    // Every real folder the walk has entered. Links are followed, but each folder is listed once however
    // many links lead to it, so links back up the tree end and a fan of links costs no more than the folders.
    std::set<platform::FileIdentity> visited;
};

// A failure names the folder or file it met, since a walk meets many.
Error walk_error(std::string const& system_text, fs::path const& where) {
    return Error{system_text + ": " + text::shown_path(platform::utf8_of(where))};
}

Result<void> walk_folder(Walk& walk, fs::path const& folder, std::optional<std::string> const& category) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return walk_error(platform::system_error_text(error), folder);
    for (auto it = entries; it != fs::directory_iterator{}; it.increment(error)) {
        if (error)
            return walk_error(platform::system_error_text(error), folder);
        fs::path const& path = it->path();
        std::string const raw_name = platform::utf8_of(path.filename());
        // What a killed write left behind is not the user's media.
        if (platform::is_writer_temporary(raw_name))
            continue;
        bool const valid_name = text::is_valid_utf8(raw_name);
        // A metadata file the listing says is a plain file needs no look of its own: about every other entry
        // of a media folder is one.
        std::error_code type_error;
        if (valid_name && raw_name.ends_with(metadata_suffix) && it->is_regular_file(type_error))
            continue;
        std::string const entry_category = category ? *category : text::to_valid_utf8(raw_name);

        auto info = platform::file_status(path, platform::Links::Follow);
        bool const followed = info.has_value();
        if (followed && info->kind == platform::FileKind::Folder) {
            if (!walk.visited.insert(info->identity).second)
                continue;
            TRY(walk_folder(walk, path, entry_category));
            continue;
        }

        std::string const name = valid_name ? raw_name : "media";
        if (name.ends_with(metadata_suffix))
            continue;
        // A link whose target is gone is still an entry of the folder; it is listed with its own time
        // rather than failing the whole library.
        if (!followed && !(info = platform::file_status(path, platform::Links::Keep)))
            return walk_error(info.error(), path);

        // With a valid name the metadata file is the path plus the suffix; building it as text spares the
        // path arithmetic of the general rule.
        auto const metadata = valid_name ? read_media_metadata_file(platform::path_from_utf8(
                                               platform::utf8_of(path) + std::string(metadata_suffix)))
                                         : read_media_metadata(path);
        walk.out.push_back(MediaEntry{
            .file_name = name,
            .path = path_text(path),
            .category = entry_category,
            .media_type = media_type(path),
            .timestamp = modification_seconds(*info),
            .display_name = metadata ? metadata->display_name : media_display_name(path),
            .caption = metadata ? metadata->caption : std::string{},
        });
    }
    if (error)
        return walk_error(platform::system_error_text(error), folder);
    return {};
}

} // namespace

std::string media_type(fs::path const& file) {
    std::string const name = platform::utf8_of(file.filename());
    auto const dot = extension_dot(name);
    if (dot == std::string::npos)
        return "file";
    std::string_view const extension = std::string_view(name).substr(dot + 1);
    if (!text::is_valid_utf8(extension))
        return "file";
    std::string const lower = text::to_lower(extension);
    auto const is_one_of = [&](std::initializer_list<std::string_view> list) {
        return std::find(list.begin(), list.end(), lower) != list.end();
    };
    if (is_one_of({"png", "jpg", "jpeg", "gif", "webp", "bmp"}))
        return "image";
    if (is_one_of({"mp4", "mov", "webm", "avi", "mkv"}))
        return "video";
    if (is_one_of({"stl", "step", "stp", "obj", "3mf", "f3d", "fcstd"}))
        return "cad";
    if (lower == "pdf")
        return "pdf";
    return "file";
}

std::string media_display_name(fs::path const& file) {
    std::string const name = platform::utf8_of(file.filename());
    if (!has_usable_name(name) || !text::is_valid_utf8(name))
        return "Untitled media";
    return name.substr(0, extension_dot(name));
}

std::string media_category_slug(std::string_view category) {
    if (text::trim(category).empty())
        return "other";
    return text::slug(category);
}

Result<std::uint64_t> epoch_seconds(platform::Clock const& clock) {
    auto const seconds = clock.now_seconds();
    if (seconds < 0)
        return Error{"The system clock is set before 1970."};
    return static_cast<std::uint64_t>(seconds);
}

Result<std::vector<MediaAttachment>>
select_and_copy_media(platform::Services& services, fs::path const& vorrel, std::string_view category) {
    // Checked before the dialog: a relative path would put the media wherever the program happens to run,
    // and the user should not pick files for a call that cannot succeed.
    TRY(require_absolute_vorrel_path(vorrel));
    auto const picked = TRY(services.file_picker.pick_files(std::string(media_dialog_title)));
    if (picked.empty())
        return std::vector<MediaAttachment>{};
    auto const seconds = TRY(epoch_seconds(services.clock));

    std::string const slug =
        text::fit_slug(media_category_slug(category), platform::longest_file_name(vorrel / "media"));
    fs::path const batch = vorrel / "media" / slug / std::to_string(seconds);
    TRY(platform::create_folders(batch));

    std::vector<MediaAttachment> copied;
    for (auto const& source : picked) {
        // A name that is not valid text would share the fallback metadata file "media.vorrel-media.json"
        // with every other such file; the copy takes the name with the bad bytes replaced instead.
        std::string const name = text::to_valid_utf8(platform::utf8_of(source.filename()));
        if (!has_usable_name(name))
            continue;
        fs::path const destination = TRY(copy_without_replacing(source, batch, name));
        std::string const display_name = media_display_name(destination);
        TRY(write_media_metadata(destination, MediaMetadata{.display_name = display_name, .caption = ""}));
        copied.push_back(MediaAttachment{
            .file_name = text::to_valid_utf8(platform::utf8_of(destination.filename())),
            .path = path_text(destination),
            .category = slug,
            .media_type = media_type(destination),
            .display_name = display_name,
            .caption = "",
        });
    }
    return copied;
}

Result<std::vector<MediaEntry>> media_walk(fs::path const& media_folder) {
    std::vector<MediaEntry> out;
    auto const info = platform::file_status(media_folder, platform::Links::Follow);
    if (!info)
        return out;
    Walk walk{.out = out, .visited = {info->identity}};
    TRY(walk_folder(walk, media_folder, std::nullopt));
    return out;
}

void sort_newest_first(std::vector<MediaEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](MediaEntry const& a, MediaEntry const& b) { return a.timestamp > b.timestamp; });
}

Result<std::vector<MediaEntry>> list_media(fs::path const& vorrel) {
    if (!vorrel.is_absolute())
        return std::vector<MediaEntry>{};
    auto entries = TRY(media_walk(vorrel / "media"));
    sort_newest_first(entries);
    return entries;
}

Result<void> delete_media_file(fs::path const& file) {
    // A relative path would reach into the program's working folder rather than a vorrel.
    if (!file.is_absolute())
        return Error{"Media path must be an absolute path."};
    TRY(platform::remove_file(file));
    // Without a usable name of its own the file has no metadata file of its own either: the fallback
    // "media.vorrel-media.json" belongs to a file named "media" and stays.
    std::string const name = platform::utf8_of(file.filename());
    if (!has_usable_name(name) || !text::is_valid_utf8(name))
        return {};
    fs::path const metadata = media_metadata_path(file);
    return platform::remove_file(metadata);
}

} // namespace vorrel::storage
