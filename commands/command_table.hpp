#pragma once

#include "commands/answer_writer.hpp"
#include "commands/command_signatures.hpp"
#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/workspace_scope.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::commands {

using Json = nlohmann::ordered_json;

// Reads a command's arguments in table order. The first missing or ill-typed one fails with the bridge's
// own text naming the key and the command, before the command's body has run.
class Arguments {
  public:
    Arguments(Json const& object, std::string_view command, Command const* signature = nullptr)
        : m_object(object), m_command(command), m_signature(signature) {}

    Result<std::string> text(std::string_view key) const;
    // A text that names a file or folder: like `text`, but a NUL character, which no path can hold and
    // which the system would silently cut at, is refused.
    Result<std::string> path(std::string_view key) const;
    Result<Json> array(std::string_view key) const;
    // A whole number, zero or more (a count, a limit).
    Result<std::uint64_t> count(std::string_view key) const;
    // Keys the caller may leave out: nothing when absent or null. A count is `least` or more.
    Result<std::optional<std::uint64_t>> optional_count(std::string_view key, std::uint64_t least = 0) const;
    Result<std::optional<bool>> optional_boolean(std::string_view key) const;

  private:
    Result<void> check_declared(std::string_view key) const;
    Result<Json const*> find(std::string_view key) const;
    // The key's value, or nothing when it is left out or null.
    Result<Json const*> find_optional(std::string_view key) const;
    Result<std::uint64_t> whole_number(std::string_view key, Json const& found, std::uint64_t least) const;
    Result<Json const*> member(std::string_view key, Json::value_t type, std::string_view type_name) const;

    Json const& m_object;
    std::string m_command;
    // When given, a read of a key that the signature does not list is refused: the declared keys are the
    // command's whole interface.
    Command const* m_signature;
};

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view problem);

class CommandTable {
  public:
    bool contains(std::string_view name) const { return find_signature(name) != nullptr; }
    std::vector<std::string> names() const;

    // Runs one command from the bridge's raw text, its answer written into `out`; nothing when the table has
    // no such command. Never throws: a command that fails leaves `out` as it found it and answers its error
    // text, one line.
    std::optional<Result<void>> call(platform::Services& services, std::string_view name,
                                     std::string_view arguments_json, AnswerWriter& out) const;
};

std::string not_found_text(std::string_view command);

// A command's answer as the bridge carries it: an envelope, or, for a command that answers one text and
// succeeded, that text bare. A large text then reaches the page as it is, never escaped into an envelope
// and parsed back out of one.
struct CallAnswer {
    std::string text;
    bool bare = false;
};
CallAnswer call_answer(platform::Services& services, std::string_view name, std::string_view arguments_json);

// The envelope of a text answered bare.
std::string text_envelope(std::string_view text);

// The workspace every path argument must lie in, from the services' environment.
Result<storage::WorkspaceScope> workspace_scope(platform::Services const& services);

// One call as the bridge answers it: {"ok":true,"value":...} or {"ok":false,"error":"..."}, as compact
// JSON, the value written straight into its place. An unknown command answers the not-found text.
std::string call_envelope(platform::Services& services, std::string_view name,
                          std::string_view arguments_json);
std::string error_envelope(std::string_view error);

// The table with every command of the program.
CommandTable const& command_table();

} // namespace vorrel::commands
