#include "storage/media_store.hpp"

#include "platform/fs.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"
#include "platform/walk.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/workspace.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorrel::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view metadata_suffix = ".vorrel-media.json";

// The extension starts after the last dot; a name whose only dot leads it (".bashrc") has none.
std::size_t extension_dot(std::string_view name) {
    auto const dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

bool has_usable_name(std::string const& name) {
    return !name.empty() && name != "." && name != "..";
}

bool exists_as_entry(fs::path const& path) {
    return platform::file_status(path, platform::Links::Keep).has_value();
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

// "image", "video", "cad", "pdf" or "file", from the lower-cased extension of a file name.
std::string media_type_of_name(std::string_view name) {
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

// The positions of `items` ordered by their `timestamp`, newest first; equal times keep their order.
template <typename T> std::vector<std::uint32_t> newest_first_order(std::vector<T> const& items) {
    std::vector<std::uint32_t> order(items.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return items[a].timestamp > items[b].timestamp;
    });
    return order;
}

// Moves each item to its place: `order[k]` is the position of the item that belongs at k. Each cycle of the
// permutation is followed once, so every item moves once; sorting records of several texts directly would
// move each of them many times.
template <typename T> void place_in_order(std::vector<T>& items, std::vector<std::uint32_t> order) {
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        T held = std::move(items[start]);
        std::uint32_t at = start;
        while (order[at] != start) {
            std::uint32_t const from = order[at];
            items[at] = std::move(items[from]);
            order[at] = at;
            at = from;
        }
        items[at] = std::move(held);
        order[at] = at;
    }
}

// The media library's rules over the shared walk: what a killed write left behind and the metadata files
// are not media, and every other file is answered with its metadata.
class MediaFilesVisitor : public platform::WalkVisitor {
  public:
    bool wants(std::string_view name, platform::EntryType listed) override {
        if (platform::is_writer_temporary(name))
            return false;
        // A metadata file the listing says is a plain file needs no look of its own: about every other entry
        // of a media folder is one.
        return !(listed == platform::EntryType::File && is_metadata_name(name));
    }

  protected:
    static bool is_metadata_name(std::string_view name) {
        return name.ends_with(metadata_suffix) && text::is_valid_utf8(name);
    }
};

class MediaVisitor final : public MediaFilesVisitor {
  public:
    explicit MediaVisitor(std::vector<MediaEntry>& out) : m_out(out) {}

    Result<void> file(platform::WalkedFile const& file) override {
        if (is_metadata_name(file.name))
            return {};
        bool const valid_name = text::is_valid_utf8(file.name);
        std::string path = platform::joined_path(file.folder.path(), file.name);
        // With a valid name the metadata file is the file's name plus the suffix, beside it.
        std::optional<MediaMetadata> metadata;
        if (valid_name) {
            m_metadata_name.assign(file.name);
            m_metadata_name += metadata_suffix;
            metadata = read_media_metadata_at(file.folder, m_metadata_name.c_str(), m_buffer);
        } else {
            metadata = read_media_metadata(path);
        }
        MediaEntry& entry = m_out.emplace_back();
        entry.file_name = valid_name ? std::string(file.name) : "media";
        entry.category = category(file.top ? *file.top : file.name);
        entry.media_type = media_type_of_name(file.name);
        entry.timestamp = file.status.modified_seconds;
        entry.display_name = metadata ? std::move(metadata->display_name) : media_display_name(path);
        entry.caption = metadata ? std::move(metadata->caption) : std::string{};
        entry.path = text::is_valid_utf8(path) ? std::move(path) : text::to_valid_utf8(path);
        return {};
    }

  private:
    // Files come folder by folder, so the last category's text serves most of them.
    std::string const& category(std::string_view raw) {
        if (raw != m_raw_category) {
            m_raw_category.assign(raw);
            m_category = text::to_valid_utf8(raw);
        }
        return m_category;
    }

    std::vector<MediaEntry>& m_out;
    // Kept from file to file, so reading thousands of metadata files allocates for none of them.
    std::string m_metadata_name;
    std::string m_buffer;
    std::string m_raw_category;
    std::string m_category;
};

// The summary's rules over the shared walk: the same files as the library's, each category's newest kept as
// they come and the rest only counted. Names alone are kept; the metadata is read for the kept files after
// the walk.
class SummaryVisitor final : public MediaFilesVisitor {
  public:
    struct Kept {
        std::string raw_path;
        std::string raw_name;
        std::uint64_t timestamp = 0;
        std::uint64_t order = 0; // the walk's order, which breaks ties of time as the library's sort does
    };
    struct Category {
        std::string name;
        std::uint64_t count = 0;
        std::vector<Kept> newest; // newest first, at most `per_category`
    };

    explicit SummaryVisitor(std::size_t per_category) : m_per_category(per_category) {}

    Result<void> file(platform::WalkedFile const& file) override {
        if (is_metadata_name(file.name))
            return {};
        std::uint64_t const order = m_seen++;
        std::string const name = text::to_valid_utf8(file.top ? *file.top : file.name);
        auto const [at, added] = m_by_name.try_emplace(name, m_categories.size());
        if (added)
            m_categories.push_back({.name = name, .count = 0, .newest = {}});
        Category& category = m_categories[at->second];
        ++category.count;
        std::uint64_t const time = file.status.modified_seconds;
        auto& newest = category.newest;
        // Later files of equal time come after earlier ones, as in the library's stable sort.
        auto const place = std::find_if(newest.begin(), newest.end(),
                                        [&](Kept const& kept) { return time > kept.timestamp; });
        if (static_cast<std::size_t>(place - newest.begin()) >= m_per_category)
            return {};
        newest.insert(place, Kept{.raw_path = platform::joined_path(file.folder.path(), file.name),
                                  .raw_name = std::string(file.name),
                                  .timestamp = time,
                                  .order = order});
        if (newest.size() > m_per_category)
            newest.pop_back();
        return {};
    }

    std::vector<Category>& categories() { return m_categories; }

  private:
    std::size_t m_per_category;
    std::uint64_t m_seen = 0;
    std::vector<Category> m_categories;
    std::unordered_map<std::string, std::size_t> m_by_name;
};

} // namespace

std::string media_type(fs::path const& file) {
    return media_type_of_name(platform::utf8_of(file.filename()));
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

namespace {

// A vorrel lies directly in the workspace root: links in its media may lead anywhere in the workspace, never
// out of it. Without a workspace to judge by, nothing is walked.
Result<void> walk_media_folder(fs::path const& media_folder, MediaFilesVisitor& visitor) {
    auto const workspace =
        platform::real_location(media_folder.parent_path().parent_path(), platform::Missing::JudgeByParent);
    if (!workspace)
        return {};
    return platform::walk_tree(platform::utf8_of(media_folder), visitor, *workspace);
}

} // namespace

Result<std::vector<MediaEntry>> media_walk(fs::path const& media_folder) {
    std::vector<MediaEntry> out;
    MediaVisitor visitor(out);
    TRY(walk_media_folder(media_folder, visitor));
    return out;
}

void sort_newest_first(std::vector<MediaEntry>& entries) {
    place_in_order(entries, newest_first_order(entries));
}

Result<std::vector<MediaEntry>> list_media(fs::path const& vorrel) {
    if (!vorrel.is_absolute())
        return std::vector<MediaEntry>{};
    auto entries = TRY(media_walk(vorrel / "media"));
    sort_newest_first(entries);
    return entries;
}

Result<std::vector<MediaSummaryEntry>> summarize_media(fs::path const& vorrel, std::size_t per_category) {
    std::vector<MediaSummaryEntry> out;
    if (!vorrel.is_absolute() || per_category == 0)
        return out;
    SummaryVisitor visitor(per_category);
    TRY(walk_media_folder(vorrel / "media", visitor));

    struct Placed {
        std::uint64_t timestamp;
        std::uint64_t order;
        MediaSummaryEntry entry;
    };
    std::vector<Placed> placed;
    for (auto& category : visitor.categories()) {
        for (auto& kept : category.newest) {
            bool const valid_name = text::is_valid_utf8(kept.raw_name);
            auto metadata = read_media_metadata(platform::path_from_utf8(kept.raw_path));
            MediaEntry entry{
                .file_name = valid_name ? kept.raw_name : "media",
                .path = text::to_valid_utf8(kept.raw_path),
                .category = category.name,
                .media_type = media_type_of_name(kept.raw_name),
                .timestamp = kept.timestamp,
                .display_name = metadata ? std::move(metadata->display_name)
                                         : media_display_name(platform::path_from_utf8(kept.raw_path)),
                .caption = metadata ? std::move(metadata->caption) : std::string{},
            };
            placed.push_back({kept.timestamp, kept.order, {std::move(entry), category.count}});
        }
    }
    // The library's order: newest first, equal times in the walk's order.
    std::sort(placed.begin(), placed.end(), [](Placed const& a, Placed const& b) {
        return a.timestamp != b.timestamp ? a.timestamp > b.timestamp : a.order < b.order;
    });
    out.reserve(placed.size());
    for (auto& p : placed)
        out.push_back(std::move(p.entry));
    return out;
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
