/*
 * Decodes, runs and wraps commands. Arguments reads typed values out of a parsed JSON object, and
 * each read first checks that the key is declared when a signature is given. CommandTable::call
 * finds the signature, limits the size, parses the text and runs the handler. It catches every
 * exception and discards the writer on failure. The envelope functions wrap a value or an error in
 * {"ok":...} JSON. call_answer skips the envelope for successful Text answers, which it writes in
 * Rows form.
 */
#include "commands/command_table.hpp"

#include "commands/json_text.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"

#include <exception>
#include <new>

namespace vorrel::commands {

// For example, ("open", "path", "bad") gives: invalid args `path` for command `open`: bad.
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

// Without a signature every key is accepted; with one, the declared keys are scanned in full.
Result<void> Arguments::check_declared(std::string_view key) const {
    if (m_signature) {
        bool declared = false;
        for (auto const& spec : m_signature->arguments)
            declared = declared || spec.key == key;
        if (!declared)
            return Error{invalid_argument_text(m_command, key, "the command does not declare this key")};
    }
    return {};
}

// A key present with a null value is returned here, not treated as missing; the type check in
// member then refuses it.
Result<Json const*> Arguments::find(std::string_view key) const {
    TRY(check_declared(key));
    auto const found = m_object.find(std::string(key));
    if (found == m_object.end())
        return Error{invalid_argument_text(m_command, key, "missing required key " + std::string(key))};
    return &*found;
}

// Absent and null give the same nullptr, so optional readers cannot tell the two apart.
Result<Json const*> Arguments::find_optional(std::string_view key) const {
    TRY(check_declared(key));
    auto const found = m_object.find(std::string(key));
    return found == m_object.end() || found->is_null() ? nullptr : &*found;
}

Result<std::optional<std::uint64_t>> Arguments::optional_count(std::string_view key,
                                                               std::uint64_t least) const {
    auto const* found = TRY(find_optional(key));
    if (!found)
        return std::nullopt;
    return TRY(whole_number(key, *found, least));
}

// Only JSON true or false is accepted; 0, 1 or "true" are refused.
Result<std::optional<bool>> Arguments::optional_boolean(std::string_view key) const {
    auto const* value = TRY(find_optional(key));
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        return Error{invalid_argument_text(
            m_command, key, "invalid type: " + std::string(value->type_name()) + ", expected a boolean")};
    return value->get<bool>();
}

Result<Json const*> Arguments::member(std::string_view key, Json::value_t type,
                                      std::string_view type_name) const {
    auto const* found = TRY(find(key));
    if (found->type() != type)
        return Error{invalid_argument_text(m_command, key,
                                           "invalid type: " + std::string(found->type_name()) +
                                               ", expected " + std::string(type_name))};
    return found;
}

// Only JSON strings are accepted; numbers are not turned into text.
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

// The result is a copy of the array, independent of the parsed object.
Result<Json> Arguments::array(std::string_view key) const {
    auto const* value = TRY(member(key, Json::value_t::array, "a sequence"));
    return *value;
}

Result<std::uint64_t> Arguments::count(std::string_view key) const {
    return whole_number(key, *TRY(find(key)), 0);
}

// Unsigned integers at or above least take the fast path, of any size. Everything else goes
// through double. Here 20.0 gives 20, while 2.5 fails the equality check and -1 is below zero.
// Whole values of 1e18 or more are refused, which keeps the cast to uint64 within range.
Result<std::uint64_t> Arguments::whole_number(std::string_view key, Json const& found,
                                              std::uint64_t least) const {
    if (!found.is_number())
        return Error{invalid_argument_text(
            m_command, key, "invalid type: " + std::string(found.type_name()) + ", expected a number")};
    // However the JSON writes it (20, 20.0, 2e1), a count is a whole number.
    if (found.is_number_unsigned() && found.get<std::uint64_t>() >= least)
        return found.get<std::uint64_t>();
    double const number = found.get<double>();
    if (number >= static_cast<double>(least) && number < 1e18 &&
        number == static_cast<double>(static_cast<std::uint64_t>(number)))
        return static_cast<std::uint64_t>(number);
    // With least 1, a value of 0 fails: "expected a whole number, 1 or more".
    std::string const range = least == 0 ? "zero" : std::to_string(least);
    return Error{invalid_argument_text(m_command, key,
                                       "invalid value: " + found.dump() + ", expected a whole number, " +
                                           range + " or more")};
}

// Names come in the same order as command_signatures.
std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (auto const& command : command_signatures())
        out.emplace_back(command.name);
    return out;
}

std::optional<Result<void>> CommandTable::call(platform::Services& services, std::string_view name,
                                               std::string_view arguments_json, AnswerWriter& out) const {
    auto const* command = find_signature(name);
    // An unknown name gives nullopt, which callers keep apart from a command that failed.
    if (!command)
        return std::nullopt;
    // Nothing the page can show or a document can hold is larger; decoding more would only hold every
    // window while the arguments are read.
    if (arguments_json.size() > platform::max_document_bytes)
        return Result<void>{Error{"The arguments of command `" + std::string(name) + "` are larger than " +
                                  std::string(platform::max_document_size_text) + "."}};
    // The parser takes a NUL byte for the end of its input; the arguments are the whole text, and a NUL can
    // stand in valid JSON only escaped.
    bool const has_nul = arguments_json.find('\0') != std::string_view::npos;
    // A NUL-bearing text becomes JSON null, which is not an object. So it gets the same error as a
    // parse failure or any non-object, such as [] or 3.
    Json const arguments = has_nul ? Json(nullptr) : storage::parse_outside_json<Json>(arguments_json);
    if (arguments.is_discarded() || !arguments.is_object())
        return Result<void>{Error{"invalid args for command `" + std::string(name) +
                                  "`: the arguments must be one JSON object"}};
    // No input from the page may end the process, whatever a command body does with it.
    // Error texts reach a status line or a terminal: one line each, however odd the path in them.
    try {
        // Passing the signature makes reads of undeclared keys fail.
        auto outcome = command->handler(services, Arguments(arguments, name, command), out);
        if (!outcome) {
            // Truncates the writer back to where it began, so no partial answer survives the
            // error.
            out.discard();
            return Result<void>{Error{text::one_line(outcome.error())}};
        }
        return outcome;
    } catch (std::bad_alloc const&) {
        out.discard();
        return Result<void>{Error{"Not enough memory to answer the command."}};
    } catch (std::exception const& exception) {
        out.discard();
        return Result<void>{Error{text::one_line(exception.what())}};
    }
}

namespace {

constexpr std::string_view out_of_memory_envelope =
    R"({"ok":false,"error":"Not enough memory to answer the command."})";

} // namespace

// The error is one-lined, then JSON-escaped: "bad" gives {"ok":false,"error":"bad"}.
std::string error_envelope(std::string_view error) {
    try {
        std::string out = R"({"ok":false,"error":)";
        append_json_string(out, text::one_line(error));
        out.push_back('}');
        return out;
    } catch (std::bad_alloc const&) {
        return std::string(out_of_memory_envelope);
    }
}

// If the command succeeds with true, the result is {"ok":true,"value":true}. On failure the partly
// written string is dropped and a fresh error envelope is returned.
std::string call_envelope(platform::Services& services, std::string_view name,
                          std::string_view arguments_json) {
    try {
        // The value is written in its place after the envelope's head: a listing of many megabytes is never
        // copied or moved to be wrapped.
        std::string out = R"({"ok":true,"value":)";
        AnswerWriter writer(out, AnswerFormat::Compact);
        auto const outcome = command_table().call(services, name, arguments_json, writer);
        if (!outcome)
            return error_envelope(not_found_text(name));
        if (!*outcome)
            return error_envelope(outcome->error());
        out.push_back('}');
        return out;
    } catch (std::bad_alloc const&) {
        // An answer too large to encode is refused like any other failure.
        return std::string(out_of_memory_envelope);
    }
}

// Only commands that declare a Text answer are answered bare; all others, and unknown names, go
// through call_envelope.
CallAnswer call_answer(platform::Services& services, std::string_view name, std::string_view arguments_json) {
    auto const* signature = find_signature(name);
    if (!signature || signature->answer.type != AnswerType::Text)
        return {call_envelope(services, name, arguments_json)};
    try {
        // Rows write a lone text as it is.
        CallAnswer answer{{}, true};
        // A Rows writer with no columns sends a lone text at depth zero straight into answer.text,
        // unescaped.
        AnswerWriter writer(answer.text, AnswerFormat::Rows);
        auto const outcome = command_table().call(services, name, arguments_json, writer);
        // outcome cannot be nullopt here: the same name was just found by find_signature at the
        // top.
        if (!*outcome)
            return {error_envelope(outcome->error())};
        return answer;
    } catch (std::bad_alloc const&) {
        return {std::string(out_of_memory_envelope)};
    }
}

std::string text_envelope(std::string_view text) {
    try {
        std::string out = R"({"ok":true,"value":)";
        // Reserves once so that a large text does not regrow the string. For a 1600-byte text that
        // is 1600 + 100 + 4 bytes past the head.
        out.reserve(out.size() + text.size() + text.size() / 16 + 4);
        append_json_string(out, text);
        out.push_back('}');
        return out;
    } catch (std::bad_alloc const&) {
        return std::string(out_of_memory_envelope);
    }
}

// Built on the first call; the table holds no state of its own and reads everything from
// command_signatures.
CommandTable const& command_table() {
    static CommandTable const table;
    return table;
}

} // namespace vorrel::commands
