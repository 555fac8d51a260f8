#pragma once

#include "platform/text.hpp"

#include <string_view>

namespace vorrel::storage {

// Parses a JSON text that came from outside the program: a file in a vorrel, a bridge call, a command
// line. Invalid text, and text nesting deeper than `text::max_json_depth`, answer a discarded value, so
// every reader keeps its one fallback for a text it cannot use. Copying, printing and comparing a value
// recurse per level; refusing before the value is built keeps all of them within the stack.
template <typename Json> Json parse_outside_json(std::string_view text) {
    if (!text::json_nesting_within(text))
        return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}

} // namespace vorrel::storage
