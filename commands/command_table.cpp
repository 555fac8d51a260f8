#include "commands/command_table.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"

#include <exception>
#include <new>

namespace vorrel::commands {

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view problem) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(problem);
}

std::string not_found_text(std::string_view command) {
    return text::one_line("command " + std::string(command) + " not found");
}

Result<storage::WorkspaceScope> workspace_scope(platform::Services const& services) {
    return storage::WorkspaceScope::of(services.environment);
}

Result<Json const*> Arguments::member(std::string_view key, Json::value_t type,
                                      std::string_view type_name) const {
    if (m_signature) {
        bool declared = false;
        for (auto const& spec : m_signature->arguments)
            declared = declared || spec.key == key;
        if (!declared)
            return Error{invalid_argument_text(m_command, key, "the command does not declare this key")};
    }
    auto const found = m_object.find(std::string(key));
    if (found == m_object.end())
        return Error{invalid_argument_text(m_command, key, "missing required key " + std::string(key))};
    if (found->type() != type)
        return Error{invalid_argument_text(m_command, key,
                                           "invalid type: " + std::string(found->type_name()) +
                                               ", expected " + std::string(type_name))};
    return &*found;
}

Result<std::string> Arguments::text(std::string_view key) const {
    auto const* value = TRY(member(key, Json::value_t::string, "a string"));
    return value->get<std::string>();
}

Result<std::string> Arguments::path(std::string_view key) const {
    auto value = TRY(text(key));
    if (value.find('\0') != std::string::npos)
        return Error{invalid_argument_text(m_command, key, "a path cannot hold a NUL character")};
    return value;
}

Result<Json> Arguments::array(std::string_view key) const {
    auto const* value = TRY(member(key, Json::value_t::array, "a sequence"));
    return *value;
}

void CommandTable::add(std::string name, Handler handler) {
    m_handlers[std::move(name)] = std::move(handler);
}
void CommandTable::add(std::string name, TextHandler handler) {
    m_handlers[std::move(name)] = std::move(handler);
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (auto const& [name, handler] : m_handlers)
        out.push_back(name);
    return out;
}

bool CommandTable::contains(std::string_view name) const {
    return m_handlers.find(name) != m_handlers.end();
}

namespace {

// The answer of either kind of handler, in the form the caller asked for.
Result<Json> as_value(Result<Json> answer) {
    return answer;
}
Result<Json> as_value(Result<JsonText> answer) {
    if (!answer)
        return Error{answer.error()};
    return Json::parse(answer->text);
}
Result<JsonText> as_text(Result<JsonText> answer) {
    return answer;
}
Result<JsonText> as_text(Result<Json> answer) {
    if (!answer)
        return Error{answer.error()};
    return JsonText{answer->dump(-1, ' ', false, Json::error_handler_t::replace)};
}

template <typename Wanted, typename Convert>
std::optional<Result<Wanted>> run(auto const& handlers, platform::Services& services, std::string_view name,
                                  std::string_view arguments_json, Convert convert) {
    auto const found = handlers.find(name);
    if (found == handlers.end())
        return std::nullopt;
    // Nothing the page can show or a document can hold is larger; decoding more would only hold every
    // window while the arguments are read.
    if (arguments_json.size() > platform::max_document_bytes)
        return Result<Wanted>{Error{"The arguments of command `" + std::string(name) + "` are larger than " +
                                    std::string(platform::max_document_size_text) + "."}};
    // The parser takes a NUL byte for the end of its input; the arguments are the whole text, and a NUL can
    // stand in valid JSON only escaped.
    bool const has_nul = arguments_json.find('\0') != std::string_view::npos;
    Json const arguments = has_nul ? Json(nullptr) : storage::parse_outside_json<Json>(arguments_json);
    if (arguments.is_discarded() || !arguments.is_object())
        return Result<Wanted>{Error{"invalid args for command `" + std::string(name) +
                                    "`: the arguments must be one JSON object"}};
    // No input from the page may end the process, whatever a command body does with it.
    // Error texts reach a status line or a terminal: one line each, however odd the path in them.
    try {
        Result<Wanted> answer = std::visit(
            [&](auto const& handler) {
                return convert(handler(services, Arguments(arguments, name, find_signature(name))));
            },
            found->second);
        if (!answer)
            return Result<Wanted>{Error{text::one_line(answer.error())}};
        return answer;
    } catch (std::bad_alloc const&) {
        return Result<Wanted>{Error{"Not enough memory to answer the command."}};
    } catch (std::exception const& exception) {
        return Result<Wanted>{Error{text::one_line(exception.what())}};
    }
}

} // namespace

std::optional<Result<Json>> CommandTable::call(platform::Services& services, std::string_view name,
                                               std::string_view arguments_json) const {
    return run<Json>(m_handlers, services, name, arguments_json,
                     [](auto answer) { return as_value(std::move(answer)); });
}

std::optional<Result<JsonText>> CommandTable::call_text(platform::Services& services, std::string_view name,
                                                        std::string_view arguments_json) const {
    return run<JsonText>(m_handlers, services, name, arguments_json,
                         [](auto answer) { return as_text(std::move(answer)); });
}

std::string envelope(Result<Json> const& answer) {
    try {
        Json out;
        out["ok"] = answer.has_value();
        if (answer)
            out["value"] = answer.value();
        else
            out["error"] = text::one_line(answer.error());
        return out.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (std::bad_alloc const&) {
        // An answer too large to encode is refused like any other failure.
        return R"({"ok":false,"error":"Not enough memory to answer the command."})";
    }
}

std::string envelope(Result<JsonText> answer) {
    if (!answer)
        return envelope(Result<Json>{Error{answer.error()}});
    try {
        // Wrapped where it stands: a listing of many megabytes is moved into place in its own buffer, not
        // copied into fresh memory that every page of must be faulted in.
        std::string out = std::move(answer->text);
        out.insert(0, R"({"ok":true,"value":)");
        out.push_back('}');
        return out;
    } catch (std::bad_alloc const&) {
        return R"({"ok":false,"error":"Not enough memory to answer the command."})";
    }
}

CommandTable const& command_table() {
    static CommandTable const table = [] {
        CommandTable t;
        add_vorrel_commands(t);
        add_direction_commands(t);
        add_session_commands(t);
        add_media_commands(t);
        add_context_commands(t);
        add_tool_commands(t);
        return t;
    }();
    return table;
}

} // namespace vorrel::commands
