#include "mcp/tools.hpp"

#include "commands/command_table.hpp"
#include "commands/context_pack_preview.hpp"
#include "platform/text.hpp"
#include "storage/action_list.hpp"
#include "storage/direction.hpp"
#include "storage/session_types.hpp"

#include <algorithm>
#include <charconv>

namespace vorrel::mcp {

namespace {

// Replies are read by a model with a context limit: listings come in pages and a long document is cut.
constexpr std::size_t default_page = 50;
// Bounds of list_sessions' limit argument; default_page applies when the argument is left out.
constexpr std::size_t max_page = 200;
// In bytes, not characters or tokens; read_session cuts a longer session at the nearest character
// boundary below it.
constexpr std::size_t session_text_limit = 100'000;
// Counts resources, not vorrels: each vorrel yields three, so a page covers 100 vorrels.
constexpr std::size_t resource_page = 300;
// The default and the cap of search's limit argument.
constexpr std::size_t default_search_results = 10;
constexpr std::size_t max_search_results = 50;

// The answer of a command as JSON, or its error text.
Result<Json> run_command(platform::Services& services, std::string_view name, Json const& arguments) {
    std::string text;
    commands::AnswerWriter writer(text, commands::AnswerFormat::Compact);
    // The arguments travel as JSON text. The outcome has two layers: an empty outer value means no
    // command has that name, and an error inside means the command ran and refused.
    auto const outcome = commands::command_table().call(services, name, arguments.dump(), writer);
    if (!outcome)
        return Error{commands::not_found_text(name)};
    if (!*outcome)
        return Error{outcome->error()};
    // Json::parse throws on text that is not JSON, which Server::handle answers as an internal
    // error.
    return Json::parse(text);
}

// ---- Arguments ----------------------------------------------------------------------------------------

enum class Kind { Text, Integer, Object };

// One argument of a tool. The same rows build the schema sent to clients and the checks call_tool
// runs, so the two describe the same arguments.
struct Property {
    std::string_view name;
    Kind kind;
    bool required;
    std::string_view description;
};

// JSON Schema's type names, used both in schemas and in error texts.
std::string_view kind_name(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return "string";
    case Kind::Integer:
        return "integer";
    case Kind::Object:
        return "object";
    }
    return "";
}

// Checks the arguments against the tool's properties: each required one present, each present one known and
// of its type. The error names the argument, for the model to correct its call.
Result<void> check_arguments(std::string_view tool, std::span<Property const> properties,
                             Json const& arguments) {
    // Unknown keys are refused before required ones are sought, so a misspelt required argument is
    // reported as unknown. Example: list_sessions given {"vorrel":"arm","limit":"10"} fails with:
    // The argument "limit" of list_sessions must be an integer. is_number_integer also rejects
    // 10.0.
    for (auto const& item : arguments.items()) {
        std::string const& key = item.key();
        Json const& value = item.value();
        auto const property = std::find_if(properties.begin(), properties.end(),
                                           [&key](Property const& p) { return p.name == key; });
        if (property == properties.end())
            return Error{std::string(tool) + " takes no argument \"" + key + "\"."};
        bool const fits = property->kind == Kind::Text      ? value.is_string()
                          : property->kind == Kind::Integer ? value.is_number_integer()
                                                            : value.is_object();
        if (!fits)
            return Error{"The argument \"" + key + "\" of " + std::string(tool) + " must be " +
                         (property->kind == Kind::Integer ? "an " : "a ") +
                         std::string(kind_name(property->kind)) + "."};
    }
    for (auto const& property : properties)
        if (property.required && !arguments.contains(property.name))
            return Error{std::string(tool) + " needs the argument \"" + std::string(property.name) + "\"."};
    return {};
}

// additionalProperties false matches check_arguments, which refuses any key not among the
// properties; "required" is left out when no property is required.
Json input_schema(std::span<Property const> properties) {
    Json props = Json::object();
    Json required = Json::array();
    for (auto const& property : properties) {
        props[property.name] = {{"type", kind_name(property.kind)}, {"description", property.description}};
        if (property.required)
            required.push_back(property.name);
    }
    Json schema = {{"type", "object"}, {"properties", std::move(props)}};
    if (!required.empty())
        schema["required"] = std::move(required);
    schema["additionalProperties"] = false;
    return schema;
}

// Relies on check_arguments having run: a present key then holds a string, so get does not throw,
// and an absent optional one reads as empty.
std::string text_argument(Json const& arguments, std::string_view key) {
    auto const at = arguments.find(key);
    return at != arguments.end() ? at->get<std::string>() : std::string();
}

// ---- Vorrels ------------------------------------------------------------------------------------------

struct VorrelRef {
    // Copied from a list_vorrels entry; for a bare path from the caller, name and path both hold
    // that path and slug is empty.
    std::string name;
    std::string slug;
    std::string path;
};

// A vorrel by its name, slug or path. A path that names no listed vorrel goes on to the commands, which
// refuse it with their own text when it lies outside the workspace.
Result<VorrelRef> find_vorrel(platform::Services& services, std::string const& wanted) {
    // Refused up front, since the text is passed on as a path.
    if (wanted.find('\0') != std::string::npos)
        return Error{"A vorrel name or path cannot hold a NUL character."};
    auto const listed = TRY(run_command(services, "list_vorrels", Json::object()));
    // The path must equal the text exactly as given, while slug and name are compared lower-cased
    // after trimming. Example: " Robot Arm " finds a vorrel named "robot arm".
    std::string const lower = text::to_lower(text::trim(wanted));
    for (auto const& vorrel : listed) {
        VorrelRef ref{vorrel["name"], vorrel["slug"], vorrel["path"]};
        if (ref.path == wanted || ref.slug == lower || text::to_lower(ref.name) == lower)
            return ref;
    }
    // A text with a slash or backslash that matched no listed vorrel is passed on as a path;
    // anything else is an error pointing to list_vorrels.
    bool const is_path = wanted.find('/') != std::string::npos || wanted.find('\\') != std::string::npos;
    if (is_path)
        return VorrelRef{wanted, "", wanted};
    return Error{"No vorrel is named \"" + text::one_line(wanted) + "\"; list_vorrels gives their names."};
}

// ---- Results ------------------------------------------------------------------------------------------

Json error_result(std::string_view text) {
    // A tool failure goes inside a successful JSON-RPC reply with isError set, so the model reads
    // the text and can call again.
    return {{"content", Json::array({{{"type", "text"}, {"text", text::one_line(text)}}})},
            {"isError", true}};
}

Json text_content(std::string text) {
    Json item = Json::object();
    item["type"] = "text";
    item["text"] = std::move(text);
    Json content = Json::array();
    content.push_back(std::move(item));
    return content;
}

// A result whose text is the structured value as JSON, as clients without structured results read it.
Json value_result(Json structured, Revision revision) {
    Json result = Json::object();
    result["content"] = text_content(structured.dump(-1, ' ', false, Json::error_handler_t::replace));
    // The text form goes to every revision; structuredContent only from 2025-06-18 on (see
    // revision_features).
    if (revision.structured)
        result["structuredContent"] = std::move(structured);
    result["isError"] = false;
    return result;
}

// A result whose text is a document, to be read as it is; the structured value describes it. The document
// is not repeated there: a pack can be many megabytes.
Json document_result(std::string document, Json structured, Revision revision) {
    Json result = Json::object();
    result["content"] = text_content(std::move(document));
    if (revision.structured)
        result["structuredContent"] = std::move(structured);
    result["isError"] = false;
    return result;
}

// The longest start of `text` of at most `limit` bytes that ends at a character boundary.
std::size_t cut_point(std::string_view text, std::size_t limit) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) until the byte at the cut starts a
    // character. Example: limit 5 on "abcdé…", where é is bytes 4 and 5: byte 5 is a continuation,
    // so the cut moves to 4 and "abcd" is kept.
    if (text.size() <= limit)
        return text.size();
    std::size_t at = limit;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// ---- Tools --------------------------------------------------------------------------------------------

struct Tool {
    std::string_view name;
    std::string_view title;
    std::string_view description;
    std::span<Property const> properties;
    // Called only when tools/list sends output schemas.
    Json (*output_schema)();
    // Hides the tool from tools/list and call_tool unless allow_write is set, and turns
    // readOnlyHint and idempotentHint off.
    bool writes;
    // Receives arguments already checked against properties.
    Result<Json> (*call)(platform::Services& services, Json const& arguments, Revision revision);
};

// The required names are given apart from the properties, so optional outputs such as
// list_sessions' nextCursor are simply left out of them.
Json object_schema(Json properties, std::vector<std::string> required) {
    return {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
}
Json text_schema() {
    return {{"type", "string"}};
}
Json texts_schema() {
    return {{"type", "array"}, {"items", text_schema()}};
}
Json number_schema() {
    return {{"type", "integer"}};
}

// Shared by every tool but list_vorrels; find_vorrel accepts any of the three forms.
constexpr Property vorrel_property{"vorrel", Kind::Text, true,
                                   "The vorrel's name, slug or folder path, as list_vorrels gives them."};

// list_vorrels

Json list_vorrels_schema() {
    Json vorrel = object_schema(
        {{"name", text_schema()}, {"slug", text_schema()}, {"type", text_schema()}, {"path", text_schema()}},
        {"name", "slug", "type", "path"});
    return object_schema({{"vorrels", {{"type", "array"}, {"items", std::move(vorrel)}}}}, {"vorrels"});
}

// Renames the command's kind field to type and keeps only four fields of each entry.
Result<Json> list_vorrels(platform::Services& services, Json const&, Revision revision) {
    auto const listed = TRY(run_command(services, "list_vorrels", Json::object()));
    Json vorrels = Json::array();
    for (auto const& v : listed)
        vorrels.push_back(
            {{"name", v["name"]}, {"slug", v["slug"]}, {"type", v["kind"]}, {"path", v["path"]}});
    return value_result({{"vorrels", std::move(vorrels)}}, revision);
}

// get_direction

Json get_direction_schema() {
    Json board = object_schema({{"low", texts_schema()},
                                {"high", texts_schema()},
                                {"in-progress", texts_schema()},
                                {"blocked", texts_schema()}},
                               {"low", "high", "in-progress", "blocked"});
    return object_schema({{"vorrel", text_schema()},
                          {"goal", text_schema()},
                          {"stage", text_schema()},
                          {"problem", text_schema()},
                          {"constraints", text_schema()},
                          {"board", std::move(board)},
                          {"completed", texts_schema()}},
                         {"vorrel", "goal", "stage", "problem", "constraints", "board", "completed"});
}

Result<Json> get_direction(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    // next_action is one text; parse_action_list splits it into active and completed lines.
    auto const direction = TRY(run_command(services, "read_project_direction", {{"path", vorrel.path}}));
    auto const lists = storage::parse_action_list(direction["next_action"].get<std::string>());
    Json board = Json::object();
    // Every column gets an array first, so a column without actions is still present, as the
    // output schema requires.
    for (auto const column : storage::action_columns)
        board[storage::column_name(column)] = Json::array();
    // Each active action lands in the column its tags name, shown with the tags stripped.
    for (auto const& action : lists.active)
        board[storage::column_name(storage::column_of(action))].push_back(storage::strip_tags(action));
    return value_result({{"vorrel", vorrel.name},
                         {"goal", direction["goal"]},
                         {"stage", direction["stage"]},
                         {"problem", direction["problem"]},
                         {"constraints", direction["constraints"]},
                         {"board", std::move(board)},
                         {"completed", lists.completed}},
                        revision);
}

// list_sessions

Json list_sessions_schema() {
    Json session = object_schema({{"title", text_schema()},
                                  {"file", text_schema()},
                                  {"type", text_schema()},
                                  {"timestamp", number_schema()}},
                                 {"title", "file", "type", "timestamp"});
    return object_schema({{"sessions", {{"type", "array"}, {"items", std::move(session)}}},
                          {"total", number_schema()},
                          {"nextCursor", text_schema()}},
                         {"sessions", "total"});
}

// The labels of all session types joined with ", ", for error texts that list the choices.
std::string type_labels() {
    std::string out;
    for (auto const& type : storage::session_types())
        out += (out.empty() ? "" : ", ") + std::string(type.label);
    return out;
}

Result<Json> list_sessions(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    // Null means no type filter.
    storage::SessionType const* type = nullptr;
    if (arguments.contains("type")) {
        type = storage::find_session_type(text_argument(arguments, "type"));
        if (!type)
            return Error{"No session type \"" + text::one_line(text_argument(arguments, "type")) +
                         "\"; the types are: " + type_labels() + "."};
    }
    std::size_t limit = default_page;
    if (arguments.contains("limit")) {
        // check_arguments has ensured an integer; this range check refuses 0, negatives and
        // anything above 200.
        auto const asked = arguments["limit"].get<std::int64_t>();
        if (asked < 1 || asked > static_cast<std::int64_t>(max_page))
            return Error{"limit must be from 1 to " + std::to_string(max_page) + "."};
        limit = static_cast<std::size_t>(asked);
    }
    std::size_t start = 0;
    if (arguments.contains("cursor")) {
        std::string const cursor = text_argument(arguments, "cursor");
        // The cursor is the decimal offset of the page's first session; from_chars must use every
        // character, and an empty cursor is refused too.
        auto const [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), start);
        if (error != std::errc() || end != cursor.data() + cursor.size() || cursor.empty())
            return Error{"The cursor is not one list_sessions gave; leave it out to start from the newest."};
    }
    auto const listed = TRY(run_command(services, "list_sessions", {{"path", vorrel.path}}));
    Json sessions = Json::array();
    std::size_t total = 0;
    for (auto const& entry : listed) {
        if (type) {
            auto const* of = storage::find_session_type(entry["session_type"].get<std::string>());
            // An entry whose type label matches no known type counts only when the filter is the
            // last type of the list.
            if (of ? of != type : type != &storage::session_types().back())
                continue;
        }
        // Every matching entry is counted, so total covers all pages while only the page's slice
        // is copied.
        if (total >= start && sessions.size() < limit)
            sessions.push_back({{"title", entry["title"]},
                                {"file", entry["file_name"]},
                                {"type", entry["session_type"]},
                                {"timestamp", entry["timestamp"]}});
        ++total;
    }
    Json out = {{"sessions", std::move(sessions)}, {"total", total}};
    // Example: limit 50 from start 0 with 120 matches gives nextCursor "50"; from "100" the page
    // holds 20 and no cursor is sent, since 150 is not below 120.
    if (start + limit < total)
        out["nextCursor"] = std::to_string(start + limit);
    return value_result(std::move(out), revision);
}

// read_session

Json read_session_schema() {
    return object_schema({{"file", text_schema()},
                          {"path", text_schema()},
                          {"bytes", number_schema()},
                          {"cut", {{"type", "boolean"}}}},
                         {"file", "path", "bytes", "cut"});
}

// A backslash only for a path holding backslashes and no slash; any other path is joined with "/".
std::string separator_for(std::string const& path) {
    return path.find('\\') != std::string::npos && path.find('/') == std::string::npos ? "\\" : "/";
}

Result<Json> read_session(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    std::string const file = text_argument(arguments, "file");
    if (file.empty() || file.find('\0') != std::string::npos)
        return Error{"file must be a session's file name, as list_sessions gives it."};
    std::string const separator = separator_for(vorrel.path);
    // Example: vorrel path "/work/arm" and file "a.md" give "/work/arm/sessions/a.md".
    std::string const path = vorrel.path + separator + "sessions" + separator + file;
    auto const document = TRY(run_command(services, "read_session_file", {{"path", path}}));
    std::string text = document.get<std::string>();
    std::size_t const bytes = text.size();
    // bytes keeps the size before any cut, for both the note and the structured result.
    bool const cut = bytes > session_text_limit;
    if (cut) {
        // At most 100,000 bytes are kept, ending at a character boundary; the note after them
        // reports the kept length and the whole file's path.
        text.resize(cut_point(text, session_text_limit));
        text += "\n\n[Cut here: the session is " + std::to_string(bytes) + " bytes long and only its first " +
                std::to_string(text.size()) + " are shown. The whole file is " + path + ".]\n";
    }
    Json structured = {{"file", file}, {"path", path}, {"bytes", bytes}, {"cut", cut}};
    return document_result(std::move(text), std::move(structured), revision);
}

// search

Json search_schema() {
    // file and type are not required, because only session hits carry them.
    Json result = object_schema({{"kind", text_schema()},
                                 {"title", text_schema()},
                                 {"path", text_schema()},
                                 {"file", text_schema()},
                                 {"timestamp", number_schema()},
                                 {"type", text_schema()},
                                 {"excerpt", text_schema()}},
                                {"kind", "title", "path", "timestamp", "excerpt"});
    return object_schema({{"results", {{"type", "array"}, {"items", std::move(result)}}}}, {"results"});
}

Result<Json> search(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    std::int64_t limit = default_search_results;
    if (arguments.contains("limit")) {
        limit = arguments["limit"].get<std::int64_t>();
        if (limit < 1 || limit > static_cast<std::int64_t>(max_search_results))
            return Error{"limit must be from 1 to " + std::to_string(max_search_results) + "."};
    }
    auto const hits = TRY(
        run_command(services, "search_vorrel",
                    {{"path", vorrel.path}, {"query", text_argument(arguments, "query")}, {"limit", limit}}));
    Json results = Json::array();
    for (auto const& hit : hits) {
        // The excerpt is all a model needs; the page's marks of the matched words are left behind.
        Json result = {{"kind", hit["kind"]}, {"title", hit["title"]}, {"path", hit["path"]}};
        // A session hit's file name is the path after its last slash or backslash, the form
        // read_session takes. With neither, npos + 1 wraps to 0 and the whole path is kept.
        if (hit["kind"] == "session") {
            std::string const path = hit["path"];
            result["file"] = path.substr(path.find_last_of("/\\") + 1);
            result["type"] = hit["session_type"];
        }
        result["timestamp"] = hit["timestamp"];
        result["excerpt"] = hit["excerpt"];
        results.push_back(std::move(result));
    }
    return value_result({{"results", std::move(results)}}, revision);
}

// get_context_pack

Json get_context_pack_schema() {
    return object_schema({{"vorrel", text_schema()},
                          {"tokens", number_schema()},
                          {"tokensEstimated", {{"type", "boolean"}}},
                          {"bytes", number_schema()},
                          {"redacted", number_schema()}},
                         {"vorrel", "tokens", "tokensEstimated", "bytes", "redacted"});
}

Result<Json> get_context_pack(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    // Left empty when max_tokens is not given, so the pack is built whole.
    std::optional<std::uint64_t> max_tokens;
    if (arguments.contains("max_tokens")) {
        auto const asked = arguments["max_tokens"].get<std::int64_t>();
        if (asked < 1)
            return Error{"max_tokens must be 1 or more."};
        max_tokens = static_cast<std::uint64_t>(asked);
    }
    auto pack = TRY(commands::context_pack_preview(services, vorrel.path, max_tokens));
    std::size_t redacted = 0;
    // Counts findings that were redacted, not the bytes replaced.
    for (auto const& finding : pack.findings)
        redacted += finding.redacted ? 1 : 0;
    // tokensEstimated is always true; bytes counts the pack text alone, without the header added
    // below.
    Json structured = {{"vorrel", vorrel.name},
                       {"tokens", pack.tokens},
                       {"tokensEstimated", true},
                       {"bytes", pack.text.size()},
                       {"redacted", redacted}};
    // The count comes first, said to be an estimate, so the model can weigh the text that follows; then why
    // some values read [REDACTED:...], so it does not ask for them or take them for the real ones.
    std::string text = "Context pack of " + vorrel.name + ": about " + std::to_string(pack.tokens) +
                       " tokens (an estimate: four bytes a token).";
    if (redacted > 0)
        text += " " + std::to_string(redacted) + (redacted == 1 ? " secret was" : " secrets were") +
                " replaced by [REDACTED:rule]; the vorrel's own files keep them.";
    text += "\n\n" + std::move(pack.text);
    return document_result(std::move(text), std::move(structured), revision);
}

// add_session

Json add_session_schema() {
    return object_schema({{"path", text_schema()}, {"file", text_schema()}}, {"path", "file"});
}

Result<Json> add_session(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    // Looked up by label, as list_sessions' type filter is.
    auto const* type = storage::find_session_type(text_argument(arguments, "type"));
    if (!type)
        return Error{"No session type \"" + text::one_line(text_argument(arguments, "type")) +
                     "\"; the types are: " + type_labels() + "."};
    Json const given = arguments.value("fields", Json::object());
    // Each given label must be one of the type's fields and its value a string; the first that is
    // not ends the call before anything is written.
    for (auto const& [label, value] : given.items()) {
        if (std::find(type->fields.begin(), type->fields.end(), label) == type->fields.end()) {
            std::string labels;
            for (auto const field : type->fields)
                labels += (labels.empty() ? "" : ", ") + std::string(field);
            return Error{"The type " + std::string(type->label) + " has no field \"" + text::one_line(label) +
                         "\"; its fields are: " + labels + "."};
        }
        if (!value.is_string())
            return Error{"The field \"" + text::one_line(label) + "\" must be a string."};
    }
    // As the page's form sends it: every field of the type in its order, the ones not given empty.
    Json fields = Json::array();
    // Example: a type with three fields, given only "Rough Notes", sends all three in the type's
    // order with the other two values "".
    for (auto const field : type->fields) {
        auto const at = given.find(field);
        fields.push_back({{"label", field}, {"value", at != given.end() ? at->get<std::string>() : ""}});
    }
    // No tool argument carries media, so the list is always empty.
    auto const saved = TRY(run_command(services, "create_session",
                                       {{"path", vorrel.path},
                                        {"title", text_argument(arguments, "title")},
                                        {"sessionType", type->label},
                                        {"fields", std::move(fields)},
                                        {"media", Json::array()}}));
    // create_session answers with the new document's path; the file name is the part after its
    // last separator, or the whole path when there is none.
    std::string const path = saved.get<std::string>();
    auto const slash = path.find_last_of("/\\");
    return value_result(
        {{"path", path}, {"file", slash == std::string::npos ? path : path.substr(slash + 1)}}, revision);
}

// add_action

Json add_action_schema() {
    return object_schema({{"column", text_schema()}, {"action", text_schema()}, {"active", texts_schema()}},
                         {"column", "action", "active"});
}

Result<Json> add_action(platform::Services& services, Json const& arguments, Revision revision) {
    auto const vorrel = TRY(find_vorrel(services, text_argument(arguments, "vorrel")));
    std::string const column_text = text_argument(arguments, "column");
    auto const column = storage::column_named(column_text);
    if (!column)
        return Error{"column must be \"low\", \"high\", \"in-progress\" or \"blocked\", not \"" +
                     text::one_line(column_text) + "\"."};
    std::string const typed = text_argument(arguments, "text");
    // Refused when nothing is left once the text is cleaned and its tags stripped, and below when
    // it holds a CR or LF.
    if (storage::strip_tags(storage::clean_action_line(typed)).empty())
        return Error{"The action's text is empty."};
    if (typed.find_first_of("\r\n") != std::string::npos)
        return Error{"An action is one line; its text cannot hold a line break."};
    auto const direction = TRY(run_command(services, "read_project_direction", {{"path", vorrel.path}}));
    // The whole new action-list text; goal, stage, problem and constraints are sent back exactly
    // as read.
    std::string const list = storage::add_action(direction["next_action"].get<std::string>(), *column, typed);
    // Saved only while the document still reads as it was read here, as the page saves it: a change made
    // meanwhile elsewhere is never dropped.
    Json expected = Json::array({direction["goal"], direction["stage"], direction["problem"],
                                 direction["constraints"], direction["next_action"]});
    TRY(run_command(services, "save_project_direction",
                    {{"path", vorrel.path},
                     {"goal", direction["goal"]},
                     {"stage", direction["stage"]},
                     {"problem", direction["problem"]},
                     {"constraints", direction["constraints"]},
                     {"nextAction", list},
                     {"expected", std::move(expected)}}));
    // Parsed from the saved list text, so the reply shows the board as written.
    auto const lists = storage::parse_action_list(list);
    return value_result({{"column", storage::column_name(*column)},
                         {"action", lists.active.front()},
                         {"active", lists.active}},
                        revision);
}

// A C++ array cannot be empty, so this holds one placeholder row; list_vorrels takes it as a span
// of length zero, which neither the schema nor check_arguments reads.
constexpr Property no_properties[] = {{"", Kind::Text, false, ""}};
constexpr Property vorrel_only[] = {vorrel_property};
// The numbers in these descriptions repeat default_page, max_page and the search limits, which the
// code enforces; a change to one needs the other.
constexpr Property list_sessions_properties[] = {
    vorrel_property,
    {"type", Kind::Text, false, "Only sessions of this type (a type label such as \"Test / Debug\")."},
    {"limit", Kind::Integer, false, "Sessions per page, 1 to 200; 50 when left out."},
    {"cursor", Kind::Text, false, "The nextCursor of the previous page."},
};
constexpr Property read_session_properties[] = {
    vorrel_property, {"file", Kind::Text, true, "The session's file name, as list_sessions gives it."}};
constexpr Property search_properties[] = {
    vorrel_property,
    {"query", Kind::Text, true,
     "Words to find in the sessions, the direction, media names and captions and the folder notes. All words "
     "must match, in any order; \"quoted words\" match as a phrase; a word ending in * matches as a prefix."},
    {"limit", Kind::Integer, false, "Results to give, 1 to 50; 10 when left out."},
};
constexpr Property pack_properties[] = {vorrel_property,
                                        {"max_tokens", Kind::Integer, false,
                                         "Fit the pack to this many tokens: the direction always, then the "
                                         "newest sessions, then the media list."}};
// The labels in this description are text only; find_session_type checks against
// storage::session_types.
constexpr Property add_session_properties[] = {
    vorrel_property,
    {"title", Kind::Text, true, "The session's title."},
    {"type", Kind::Text, true,
     "A session type label: Design / CAD, Build / Assembly, Electronics / Wiring, Software / Firmware, Test "
     "/ "
     "Debug, Research / Planning, Documentation / Portfolio or Other."},
    {"fields", Kind::Object, true,
     "Each of the type's field labels to its text; fields left out are empty. Every type has \"Rough Notes\" "
     "first and a next-step field last."},
};
constexpr Property add_action_properties[] = {
    vorrel_property,
    {"text", Kind::Text, true, "The action, one line."},
    {"column", Kind::Text, true, "The board column: \"low\", \"high\", \"in-progress\" or \"blocked\"."},
};

// The order here is the order of tools/list; call_tool finds a tool by its name.
Tool const tools[] = {
    {"list_vorrels", "List vorrels",
     "The user's vorrels (engineering projects): name, slug, type and folder path of each.",
     std::span<Property const>(no_properties, 0), list_vorrels_schema, false, list_vorrels},
    {"get_direction", "Get a vorrel's direction",
     "Where a vorrel stands: its goal, stage, problem and constraints, and its action board as four columns "
     "(low, high, in-progress, blocked) plus the completed history, newest first.",
     vorrel_only, get_direction_schema, false, get_direction},
    {"list_sessions", "List work sessions",
     "A vorrel's work sessions, newest first, in pages: title, file name, type and time (Unix seconds) of "
     "each. "
     "Pass nextCursor back as cursor for the next page.",
     list_sessions_properties, list_sessions_schema, false, list_sessions},
    {"read_session", "Read a work session",
     "One session document (Markdown) by its file name. A very long one is cut, with a note saying so.",
     read_session_properties, read_session_schema, false, read_session},
    {"search", "Search a vorrel",
     "Full-text search of a vorrel, best match first: what each result is (session, direction, media or "
     "note), "
     "its title and path, and a one-line excerpt around the words found. Read a session result whole with "
     "read_session and its file.",
     search_properties, search_schema, false, search},
    {"get_context_pack", "Get the context pack",
     "The vorrel's context pack: a Markdown summary of its direction, meaningful sessions and media, with an "
     "estimated token count. Give max_tokens to fit it to a budget; a line at its top says what was left "
     "out.",
     pack_properties, get_context_pack_schema, false, get_context_pack},
    {"add_session", "Add a work session",
     "Writes a new session document into the vorrel, as the desktop program's session form does.",
     add_session_properties, add_session_schema, true, add_session},
    {"add_action", "Add an action to the board",
     "Adds an action at the top of a column of the vorrel's action board.", add_action_properties,
     add_action_schema, true, add_action},
};

} // namespace

// Example: "2025-06-18" turns on both features, "2025-03-26" only annotations, "2024-11-05"
// neither; this holds while every revision is written YYYY-MM-DD.
Revision revision_features(std::string_view revision) {
    // Revisions are dates, so they compare as text.
    return {.annotations = revision >= "2025-03-26", .structured = revision >= "2025-06-18"};
}

Json tool_records(bool allow_write, Revision revision) {
    Json out = Json::array();
    // Both readOnlyHint and idempotentHint follow the writes flag, and destructiveHint is false
    // for every tool.
    for (auto const& tool : tools) {
        if (tool.writes && !allow_write)
            continue;
        Json record = {{"name", tool.name}};
        if (revision.structured)
            record["title"] = tool.title;
        record["description"] = tool.description;
        record["inputSchema"] = input_schema(tool.properties);
        if (revision.structured)
            record["outputSchema"] = tool.output_schema();
        if (revision.annotations)
            record["annotations"] = {{"title", tool.title},
                                     {"readOnlyHint", !tool.writes},
                                     {"destructiveHint", false},
                                     {"idempotentHint", !tool.writes},
                                     {"openWorldHint", false}};
        out.push_back(std::move(record));
    }
    return out;
}

std::optional<Json> call_tool(platform::Services& services, bool allow_write, std::string_view name,
                              Json const& arguments, Revision revision) {
    for (auto const& tool : tools) {
        // A write tool without allow_write is skipped as if absent, so the server reports it as
        // unknown.
        if (tool.name != name || (tool.writes && !allow_write))
            continue;
        // Argument errors and tool failures both come back as isError results; nothing is returned
        // only when no tool matched.
        if (auto checked = check_arguments(tool.name, tool.properties, arguments); !checked)
            return error_result(checked.error());
        auto result = tool.call(services, arguments, revision);
        return result ? std::move(*result) : error_result(result.error());
    }
    return std::nullopt;
}

// ---- Resources ----------------------------------------------------------------------------------------

namespace {

constexpr std::string_view scheme = "vorrel://";

// part is the last piece of the address, title ends each resource's name, and mime is its type.
struct ResourceKind {
    std::string_view part;
    std::string_view title;
    std::string_view mime;
};
constexpr ResourceKind resource_kinds[] = {
    {"direction", "direction", "text/markdown"},
    {"sessions", "sessions", "application/json"},
    {"pack", "context pack", "text/markdown"},
};

// Unlike find_vorrel, the slug must match exactly, with no trimming or case folding. not_found is
// set only when the list was read and no slug matched; a failing list_vorrels leaves it as the
// caller set it.
Result<VorrelRef> vorrel_by_slug(platform::Services& services, std::string_view slug, bool& not_found) {
    auto const listed = TRY(run_command(services, "list_vorrels", Json::object()));
    for (auto const& vorrel : listed)
        if (vorrel["slug"] == slug)
            return VorrelRef{vorrel["name"], vorrel["slug"], vorrel["path"]};
    not_found = true;
    return Error{"Resource not found: no vorrel has the slug \"" + std::string(slug) + "\"."};
}

// A resources/read result holding one text item for the address asked.
Json contents(std::string_view uri, std::string_view mime, std::string text) {
    return {{"contents", Json::array({{{"uri", uri}, {"mimeType", mime}, {"text", std::move(text)}}})}};
}

} // namespace

Result<Json> resource_list(platform::Services& services, std::string_view cursor) {
    std::size_t start = 0;
    // An empty cursor means the first page; otherwise it must be a decimal offset with nothing
    // after it.
    if (!cursor.empty()) {
        auto const [end, error] = std::from_chars(cursor.data(), cursor.data() + cursor.size(), start);
        if (error != std::errc() || end != cursor.data() + cursor.size())
            return Error{"Invalid params: the cursor is not one this server gave."};
    }
    auto const listed = TRY(run_command(services, "list_vorrels", Json::object()));
    Json resources = Json::array();
    std::size_t index = 0;
    for (auto const& vorrel : listed) {
        for (auto const& kind : resource_kinds) {
            // index counts every resource of every vorrel and ends as the total. Example: 150
            // vorrels make 450 resources. The first page holds 0 to 299 with nextCursor "300", and
            // the second holds 300 to 449 with no cursor.
            if (index >= start && resources.size() < resource_page)
                resources.push_back(
                    {{"uri",
                      std::string(scheme) + vorrel["slug"].get<std::string>() + "/" + std::string(kind.part)},
                     {"name", vorrel["name"].get<std::string>() + " " + std::string(kind.title)},
                     {"mimeType", kind.mime}});
            ++index;
        }
    }
    Json out = {{"resources", std::move(resources)}};
    if (start + resource_page < index)
        out["nextCursor"] = std::to_string(start + resource_page);
    return out;
}

Json resource_templates() {
    Json out = Json::array();
    for (auto const& kind : resource_kinds)
        out.push_back({{"uriTemplate", std::string(scheme) + "{slug}/" + std::string(kind.part)},
                       {"name", "A vorrel's " + std::string(kind.title)},
                       {"mimeType", kind.mime}});
    // One template beyond the kinds, for single session documents, served by read_resource's
    // sessions/ branch.
    out.push_back({{"uriTemplate", std::string(scheme) + "{slug}/sessions/{file}"},
                   {"name", "One session document of a vorrel"},
                   {"mimeType", "text/markdown"}});
    return out;
}

Result<Json> read_resource(platform::Services& services, std::string_view uri, bool& not_found) {
    // not_found starts true for a malformed address. It is cleared before the vorrel lookup, so a
    // failing command reads as an internal error. vorrel_by_slug sets it again for an unknown
    // slug, and the end sets it for an unknown part.
    not_found = true;
    if (!uri.starts_with(scheme))
        return Error{"Resource not found: " + text::one_line(uri) + " is not a vorrel:// address."};
    std::string_view const rest = uri.substr(scheme.size());
    auto const slash = rest.find('/');
    if (slash == std::string_view::npos)
        return Error{"Resource not found: " + text::one_line(uri) + "."};
    std::string_view const part = rest.substr(slash + 1);
    not_found = false;
    auto const vorrel = TRY(vorrel_by_slug(services, rest.substr(0, slash), not_found));
    if (part == "direction") {
        auto const d = TRY(run_command(services, "read_project_direction", {{"path", vorrel.path}}));
        // The command's five fields are rebuilt into a ProjectDirection for render_direction.
        storage::ProjectDirection const direction{d["goal"], d["stage"], d["problem"], d["constraints"],
                                                  d["next_action"]};
        return contents(uri, "text/markdown", storage::render_direction(direction));
    }
    if (part == "sessions") {
        auto const listed = TRY(run_command(services, "list_sessions", {{"path", vorrel.path}}));
        // Served as the command's own JSON, unpaged, not in the list_sessions tool's form.
        return contents(uri, "application/json", listed.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    if (part == "pack") {
        auto const pack = TRY(commands::context_pack_preview(services, vorrel.path, std::nullopt));
        return contents(uri, "text/markdown", pack.text);
    }
    // "sessions/" is nine characters, so the size test requires a non-empty file name.
    if (part.starts_with("sessions/") && part.size() > 9) {
        Json const arguments = {{"vorrel", vorrel.path}, {"file", std::string(part.substr(9))}};
        // Goes through the read_session tool with the vorrel's path, which find_vorrel matches
        // exactly; the text, with any cut note, is the first content item, which every revision
        // gets.
        auto const document = TRY(read_session(services, arguments, Revision{}));
        return contents(uri, "text/markdown", document["content"][0]["text"].get<std::string>());
    }
    not_found = true;
    return Error{"Resource not found: " + text::one_line(uri) + "."};
}

} // namespace vorrel::mcp
