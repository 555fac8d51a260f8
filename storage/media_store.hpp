#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/session_format.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

// One file of the media library as `list_media` answers it.
struct MediaEntry {
    std::string file_name;
    std::string path;
    std::string category;
    std::string media_type;
    std::uint64_t timestamp = 0;
    std::string display_name;
    std::string caption;

    bool operator==(MediaEntry const&) const = default;
};

inline constexpr std::string_view media_dialog_title = "Attach Evidence / Media";

// "image", "video", "cad", "pdf" or "file", from the lower-cased extension of the file name.
std::string media_type(std::filesystem::path const& file);

// The file name without its extension; "Untitled media" when the name is missing or not valid text.
std::string media_display_name(std::filesystem::path const& file);

// The folder a category's media go to: "other" for a blank category, the slug otherwise (possibly empty).
std::string media_category_slug(std::string_view category);

// The clock as whole seconds since the Unix epoch; a clock set before it is an error.
Result<std::uint64_t> epoch_seconds(platform::Clock const& clock);

// Asks the user for files and copies them into media/<category slug>/<seconds>/ of the vorrel folder,
// one metadata file beside each copy, answering one attachment record per copy. A cancelled dialog
// answers an empty list and creates nothing. The vorrel path must be absolute.
Result<std::vector<MediaAttachment>> select_and_copy_media(platform::Services& services,
                                                           std::filesystem::path const& vorrel,
                                                           std::string_view category);

// Every file under the media folder at any depth, in the order the file system lists them.
Result<std::vector<MediaEntry>> media_walk(std::filesystem::path const& media_folder);

// Larger timestamp first; equal times keep their order.
void sort_newest_first(std::vector<MediaEntry>& entries);

// A relative path names no vorrel and lists nothing.
Result<std::vector<MediaEntry>> list_media(std::filesystem::path const& vorrel);

// A file of the library's summary, with how many files its category holds.
struct MediaSummaryEntry {
    MediaEntry entry;
    std::uint64_t category_count = 0;

    bool operator==(MediaSummaryEntry const&) const = default;
};

// The first `per_category` files of each category as `list_media` would list them, in its order, each with
// its category's count. Every file is looked at for its time, but only those answered have their metadata
// read: a summary of a large library costs its walk and not its metadata files.
Result<std::vector<MediaSummaryEntry>> summarize_media(std::filesystem::path const& vorrel,
                                                       std::size_t per_category);

// Removes a media file and its metadata file; whatever of the two is missing is not an error. The path
// must be absolute.
Result<void> delete_media_file(std::filesystem::path const& file);

} // namespace vorrel::storage
