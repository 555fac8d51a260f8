#pragma once

#include "commands/command_table.hpp"
#include "commands/json_text.hpp"
#include "storage/direction.hpp"
#include "storage/session_format.hpp"
#include "storage/session_store.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::commands {

inline Json to_json(storage::ProjectDirection const& direction) {
    Json out;
    out["goal"] = direction.goal;
    out["stage"] = direction.stage;
    out["problem"] = direction.problem;
    out["constraints"] = direction.constraints;
    out["next_action"] = direction.next_action;
    return out;
}

inline Json to_json(storage::SessionListEntry const& entry) {
    Json out;
    out["title"] = entry.title;
    out["file_name"] = entry.file_name;
    out["path"] = entry.path;
    out["timestamp"] = entry.timestamp;
    out["session_type"] = entry.session_type;
    return out;
}

// One entry of the listing as the table's encoder would write it in an array, after a "," unless it is the
// first.
inline void append_json_entry(std::string& out, storage::SessionListView const& e, bool first) {
    if (!first)
        out.push_back(',');
    out.push_back('{');
    append_json_key(out, "title", true);
    append_json_string(out, e.title);
    append_json_key(out, "file_name", false);
    append_json_string(out, e.file_name);
    append_json_key(out, "path", false);
    append_json_string(out, e.path);
    append_json_key(out, "timestamp", false);
    append_json_number(out, e.timestamp);
    append_json_key(out, "session_type", false);
    append_json_string(out, e.session_type);
    out.push_back('}');
}

// The listing as the table's encoder would write its array of records, written straight into one string:
// no entry is kept.
inline Result<std::string> listing_json_text(std::filesystem::path const& vorrel) {
    struct Writer final : storage::SessionEntryVisitor {
        std::string out = "[";
        bool first = true;
        // The texts and each record's keys and punctuation, with a little room for escapes: one buffer of
        // about the answer's size, so a listing of any size is written without growing it.
        void count(std::size_t entries, std::size_t text_bytes) override {
            out.reserve(2 + entries * 96 + text_bytes + text_bytes / 16);
        }
        void entry(storage::SessionListView const& entry) override {
            append_json_entry(out, entry, first);
            first = false;
        }
    } writer;
    TRY(storage::SessionDocuments::list(vorrel)).visit_entries(writer);
    writer.out.push_back(']');
    return std::move(writer.out);
}

namespace detail {

// The text members of each object in an array argument, in the order asked for. The first element that is
// not an object, or lacks one of them as text, refuses the call with the bridge's text naming the argument.
template <std::size_t N>
Result<std::vector<std::array<std::string, N>>> text_records(Json const& array,
                                                             std::array<char const*, N> const& members,
                                                             std::string_view command, std::string_view key) {
    std::vector<std::array<std::string, N>> out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        Json const& item = array[i];
        std::string const where = "element " + std::to_string(i) + ": ";
        if (!item.is_object())
            return Error{invalid_argument_text(
                command, key, where + "invalid type: " + item.type_name() + ", expected an object")};
        auto& texts = out.emplace_back();
        for (std::size_t m = 0; m < N; ++m) {
            auto const found = item.find(members[m]);
            if (found == item.end())
                return Error{invalid_argument_text(
                    command, key, where + "missing field `" + std::string(members[m]) + "`")};
            if (!found->is_string())
                return Error{invalid_argument_text(command, key,
                                                   where + "invalid type: " + found->type_name() +
                                                       ", expected a string for `" + members[m] + "`")};
            texts[m] = found->template get<std::string>();
        }
    }
    return out;
}

} // namespace detail

inline Result<std::vector<storage::SessionFieldInput>>
session_fields_from_json(Json const& array, std::string_view command, std::string_view key) {
    auto records =
        TRY(detail::text_records(array, std::array<char const*, 2>{"label", "value"}, command, key));
    std::vector<storage::SessionFieldInput> out;
    for (auto& r : records)
        out.push_back({.label = std::move(r[0]), .value = std::move(r[1])});
    return out;
}

inline Result<std::vector<storage::MediaAttachment>>
media_attachments_from_json(Json const& array, std::string_view command, std::string_view key) {
    std::array<char const*, 6> const members = {"file_name",  "path",         "category",
                                                "media_type", "display_name", "caption"};
    auto records = TRY(detail::text_records(array, members, command, key));
    std::vector<storage::MediaAttachment> out;
    for (auto& r : records) {
        // As for path arguments: the system would silently cut the path at a NUL character.
        if (r[1].find('\0') != std::string::npos)
            return Error{invalid_argument_text(command, key,
                                               "element " + std::to_string(out.size()) +
                                                   ": a path cannot hold a NUL character")};
        out.push_back({.file_name = std::move(r[0]),
                       .path = std::move(r[1]),
                       .category = std::move(r[2]),
                       .media_type = std::move(r[3]),
                       .display_name = std::move(r[4]),
                       .caption = std::move(r[5])});
    }
    return out;
}

} // namespace vorrel::commands
