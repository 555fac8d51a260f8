#include "storage/media_metadata.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"

#include <nlohmann/json.hpp>

namespace vorrel::storage {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr char const* metadata_suffix = ".vorrel-media.json";

// "/a/b/" names the file b, as "/a/b" does; "." and ".." name no file at all.
fs::path without_trailing_separator(fs::path const& path) {
    if (!path.has_filename() && path.has_relative_path())
        return path.parent_path();
    return path;
}

} // namespace

fs::path media_metadata_path(fs::path const& media_file) {
    fs::path const file = without_trailing_separator(media_file);
    std::string name = file.filename().native();
    if (name.empty() || name == "." || name == ".." || !text::is_valid_utf8(name))
        name = "media";
    return file.parent_path() / (name + metadata_suffix);
}

Result<void> write_media_metadata(fs::path const& media_file, MediaMetadata const& metadata) {
    Json json;
    json["display_name"] = metadata.display_name;
    json["caption"] = metadata.caption;
    // Texts from the bridge are valid UTF-8; a stray byte must still not abort the write.
    auto const bytes = json.dump(2, ' ', false, Json::error_handler_t::replace);
    return platform::write_file_atomic(media_metadata_path(media_file), bytes);
}

std::optional<MediaMetadata> read_media_metadata(fs::path const& media_file) {
    return read_media_metadata_file(media_metadata_path(media_file));
}

std::optional<MediaMetadata> read_media_metadata_file(fs::path const& metadata_file) {
    auto const content = platform::read_text_file(metadata_file);
    if (!content)
        return std::nullopt;
    Json const json = Json::parse(*content, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto const display_name = json.find("display_name");
    auto const caption = json.find("caption");
    if (display_name == json.end() || !display_name->is_string() || caption == json.end() ||
        !caption->is_string())
        return std::nullopt;
    return MediaMetadata{.display_name = display_name->get<std::string>(),
                         .caption = caption->get<std::string>()};
}

} // namespace vorrel::storage
