/*
 * Turns media records into JSON in two ways: as value trees through the to_json overloads, or by
 * writing a listing straight into one string with to_json_text. to_json_text builds its text with
 * append_json_key, append_json_string and append_json_number, so its output matches the value tree
 * without building one. In both forms the keys follow the order of the media field lists in
 * records.cpp.
 */
#pragma once

#include "commands/command_table.hpp"
#include "commands/json_text.hpp"
#include "storage/media_store.hpp"

namespace vorrel::commands {

// Media records leave the host with their fields in declaration order and snake_case names.
inline Json to_json(storage::MediaAttachment const& media) {
    Json out;
    out["file_name"] = media.file_name;
    out["path"] = media.path;
    out["category"] = media.category;
    out["media_type"] = media.media_type;
    out["display_name"] = media.display_name;
    out["caption"] = media.caption;
    return out;
}

// timestamp sits between media_type and display_name, as in media_entry_fields, and
// MediaAttachment has no timestamp.
inline Json to_json(storage::MediaEntry const& entry) {
    Json out;
    out["file_name"] = entry.file_name;
    out["path"] = entry.path;
    out["category"] = entry.category;
    out["media_type"] = entry.media_type;
    out["timestamp"] = entry.timestamp;
    out["display_name"] = entry.display_name;
    out["caption"] = entry.caption;
    return out;
}

// The listing as the table's encoder would write its array of records, written straight into one string.
inline std::string to_json_text(std::vector<storage::MediaEntry> const& entries) {
    // This is the same size estimate as list_media: 2 bytes for the brackets and 128 bytes of
    // overhead for each entry, plus its texts.
    std::size_t size = 2;
    for (auto const& e : entries)
        size += 128 + e.file_name.size() + e.path.size() + e.category.size() + e.media_type.size() +
                e.display_name.size() + e.caption.size();
    std::string out;
    out.reserve(size);
    out.push_back('[');
    // Commas go only between objects, so an empty list gives "[]".
    bool first = true;
    for (auto const& e : entries) {
        if (!first)
            out.push_back(',');
        first = false;
        out.push_back('{');
        // The flag is true only for the first key of each object; every later key passes false.
        append_json_key(out, "file_name", true);
        append_json_string(out, e.file_name);
        append_json_key(out, "path", false);
        append_json_string(out, e.path);
        append_json_key(out, "category", false);
        append_json_string(out, e.category);
        append_json_key(out, "media_type", false);
        append_json_string(out, e.media_type);
        append_json_key(out, "timestamp", false);
        // The timestamp is written as a bare number, without quotes.
        append_json_number(out, e.timestamp);
        append_json_key(out, "display_name", false);
        append_json_string(out, e.display_name);
        append_json_key(out, "caption", false);
        append_json_string(out, e.caption);
        out.push_back('}');
    }
    out.push_back(']');
    return out;
}

} // namespace vorrel::commands
