#pragma once

#include "platform/result.hpp"
#include "platform/walk.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vorrel::storage {

// The display name and caption kept beside a media file, in "<file name>.vorrel-media.json".
struct MediaMetadata {
    std::string display_name;
    std::string caption;

    bool operator==(MediaMetadata const&) const = default;
};

// Where the metadata of `media_file` lives. A path without a usable file name (none, "." or "..", or not
// valid UTF-8) falls back to the name "media".
std::filesystem::path media_metadata_path(std::filesystem::path const& media_file);

// Replaces the metadata file whole; the media file itself need not exist. The error is the system's text.
Result<void> write_media_metadata(std::filesystem::path const& media_file, MediaMetadata const& metadata);

// The stored metadata, or nothing when the file is missing, unreadable, not JSON or lacks either member.
std::optional<MediaMetadata> read_media_metadata(std::filesystem::path const& media_file);
// The same, given the metadata file's own path (for a caller that already has it).
std::optional<MediaMetadata> read_media_metadata_file(std::filesystem::path const& metadata_file);
// The same, given the metadata file's name in an open folder, read into `buffer` (kept for the next one).
std::optional<MediaMetadata> read_media_metadata_at(platform::Folder const& folder, char const* metadata_name,
                                                    std::string& buffer);

} // namespace vorrel::storage
