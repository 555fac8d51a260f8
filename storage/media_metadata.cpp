#include "storage/media_metadata.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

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

// The exact text write_media_metadata writes when neither value needs an escape. A media listing reads one
// such file per media item, and taking this form apart directly costs far less than the JSON parser; any
// other text, escapes included, goes to the parser.
std::optional<MediaMetadata> read_written_form(std::string_view text) {
    constexpr std::string_view opening = "{\n  \"display_name\": \"";
    constexpr std::string_view between = "\",\n  \"caption\": \"";
    constexpr std::string_view closing = "\"\n}";
    if (!text.starts_with(opening) || !text.ends_with(closing) ||
        text.size() < opening.size() + closing.size())
        return std::nullopt;
    text = text.substr(opening.size(), text.size() - opening.size() - closing.size());
    auto const split = text.find(between);
    if (split == std::string_view::npos)
        return std::nullopt;
    std::string_view const display_name = text.substr(0, split);
    std::string_view const caption = text.substr(split + between.size());
    // Without quotes, backslashes and control characters each value is its own JSON string content.
    auto const plain = [](std::string_view value) {
        for (std::size_t at = text::json_plain_run(value, 0); at < value.size();
             at += 1 + text::json_plain_run(value, at + 1)) {
            auto const c = static_cast<unsigned char>(value[at]);
            if (c == '"' || c == '\\' || c < 0x20)
                return false;
        }
        return true;
    };
    if (!plain(display_name) || !plain(caption))
        return std::nullopt;
    return MediaMetadata{.display_name = std::string(display_name), .caption = std::string(caption)};
}

} // namespace

fs::path media_metadata_path(fs::path const& media_file) {
    fs::path const file = without_trailing_separator(media_file);
    std::string name = platform::utf8_of(file.filename());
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

namespace {

std::optional<MediaMetadata> parsed_metadata(Result<std::string_view> const& content) {
    if (!content || !text::is_valid_utf8(*content))
        return std::nullopt;
    if (auto written = read_written_form(*content))
        return written;
    Json const json = parse_outside_json<Json>(*content);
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

} // namespace

std::optional<MediaMetadata> read_media_metadata_file(fs::path const& metadata_file) {
    auto const content = platform::read_file(metadata_file);
    if (!content)
        return std::nullopt;
    return parsed_metadata(std::string_view(*content));
}

std::optional<MediaMetadata> read_media_metadata_at(platform::Folder const& folder, char const* metadata_name,
                                                    std::string& buffer) {
    // Whatever stands under the name, only a regular file's text can parse: a pipe reads as empty and a
    // device fails at the limit, both counted as no metadata, as a refusal after a look would be.
    return parsed_metadata(
        folder.read_file(metadata_name, platform::max_document_bytes, buffer, platform::Folder::Look::Skip));
}

} // namespace vorrel::storage
