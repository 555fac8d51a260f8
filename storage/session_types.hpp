#pragma once

#include <span>
#include <string_view>

namespace vorrel::storage {

// One type of the fixed catalogue of session types: the page's form shows its fields in this order, the last
// one being its next-step field.
struct SessionType {
    std::string_view id;
    std::string_view label;
    std::string_view description;
    std::span<std::string_view const> fields;
};

// The catalogue in the page's order; the last type, "Other", is where a failed lookup lands. The page keeps
// the same table with its placeholders (ui/src/lib/session-types.ts), checked against this one by its tests
// through `vorrel session-types`.
std::span<SessionType const> session_types();

// The type whose id or label matches the text, ignoring case and surrounding blanks; none when no type does.
SessionType const* find_session_type(std::string_view text);

} // namespace vorrel::storage
