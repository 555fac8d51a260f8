#pragma once

#include "commands/command_table.hpp"
#include "storage/workspace.hpp"

namespace vorrel::commands {

// Records leave the host with their fields in declaration order and snake_case names.
inline Json to_json(storage::Vorrel const& vorrel) {
    Json out;
    out["name"] = vorrel.name;
    out["slug"] = vorrel.slug;
    out["kind"] = vorrel.kind;
    out["path"] = vorrel.path;
    return out;
}

} // namespace vorrel::commands
