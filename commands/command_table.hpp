#pragma once

#include "commands/command_signatures.hpp"
#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/workspace_scope.hpp"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorrel::commands {

using Json = nlohmann::ordered_json;

// Reads a command's arguments in table order. The first missing or ill-typed one fails with the bridge's
// own text naming the key and the command, before the command's body has run.
class Arguments {
  public:
    Arguments(Json const& object, std::string_view command, CommandSignature const* signature = nullptr)
        : m_object(object), m_command(command), m_signature(signature) {}

    Result<std::string> text(std::string_view key) const;
    // A text that names a file or folder: like `text`, but a NUL character, which no path can hold and
    // which the system would silently cut at, is refused.
    Result<std::string> path(std::string_view key) const;
    Result<Json> array(std::string_view key) const;

  private:
    Result<Json const*> member(std::string_view key, Json::value_t type, std::string_view type_name) const;

    Json const& m_object;
    std::string m_command;
    // When given, a read of a key that the signature does not list is refused: the declared keys are the
    // command's whole interface.
    CommandSignature const* m_signature;
};

std::string invalid_argument_text(std::string_view command, std::string_view key, std::string_view problem);

using Handler = std::function<Result<Json>(platform::Services&, Arguments const&)>;

// A command whose answer is written as compact JSON text straight away, in the table's own encoding: the
// large listings, which would otherwise build a tree of values only to encode it.
struct JsonText {
    std::string text;
};
using TextHandler = std::function<Result<JsonText>(platform::Services&, Arguments const&)>;

class CommandTable {
  public:
    void add(std::string name, Handler handler);
    void add(std::string name, TextHandler handler);
    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;

    // Runs one command from the bridge's raw text; nothing when the table has no such command. Never throws.
    std::optional<Result<Json>> call(platform::Services& services, std::string_view name,
                                     std::string_view arguments_json) const;
    // The same, with the answer as compact JSON text: what `envelope` carries, without a value tree for
    // the commands that write their answers as text.
    std::optional<Result<JsonText>> call_text(platform::Services& services, std::string_view name,
                                              std::string_view arguments_json) const;

  private:
    std::map<std::string, std::variant<Handler, TextHandler>, std::less<>> m_handlers;
};

std::string not_found_text(std::string_view command);

// The workspace every path argument must lie in, from the services' environment.
Result<storage::WorkspaceScope> workspace_scope(platform::Services const& services);

// One answer on the bridge: {"ok":true,"value":...} or {"ok":false,"error":"..."}, as compact JSON.
std::string envelope(Result<Json> const& answer);
std::string envelope(Result<JsonText> answer);

// The table with every command of the program.
CommandTable const& command_table();

// Each feature adds its commands to the table in a file of its own.
void add_vorrel_commands(CommandTable& table);
void add_direction_commands(CommandTable& table);
void add_session_commands(CommandTable& table);
void add_media_commands(CommandTable& table);
void add_context_commands(CommandTable& table);
void add_tool_commands(CommandTable& table);

} // namespace vorrel::commands
