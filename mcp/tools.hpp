#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel::mcp {

using Json = nlohmann::ordered_json;

// What a protocol revision's tool records may carry: annotations came with 2025-03-26, output schemas and
// structured results with 2025-06-18.
struct Revision {
    bool annotations = true;
    bool structured = true;
};
Revision revision_features(std::string_view revision);

// The tools/list answer's tools; the writing ones only when allowed.
Json tool_records(bool allow_write, Revision revision);

// A tools/call result (errors of the call itself are results with isError), or nothing when no tool of that
// name is served.
std::optional<Json> call_tool(platform::Services& services, bool allow_write, std::string_view name,
                              Json const& arguments, Revision revision);

// Resources: one page of the list from `cursor` (an error for a cursor this server did not give), the
// templates, and one resource's contents (an error when the address names nothing).
Result<Json> resource_list(platform::Services& services, std::string_view cursor);
Json resource_templates();
// The error of a read is the one line the client is shown; `not_found` tells the two kinds of error apart.
Result<Json> read_resource(platform::Services& services, std::string_view uri, bool& not_found);

} // namespace vorrel::mcp
