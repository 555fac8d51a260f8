#pragma once

#include "commands/command_table.hpp"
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

} // namespace vorrel::commands
