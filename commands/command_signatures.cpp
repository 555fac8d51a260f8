/*
 * Joins every feature's command list into one vector, built once on the first call and never
 * changed afterwards, so pointers into it stay valid. Features are added in a fixed order.
 */
#include "commands/command_signatures.hpp"

#include <vector>

namespace vorrel::commands {

std::span<Command const> command_signatures() {
    static std::vector<Command> const all = [] {
        std::vector<Command> out;
        for (auto const feature : {vorrel_commands, direction_commands, session_commands, media_commands,
                                   context_commands, tool_commands, search_commands})
            for (auto const& command : feature())
                out.push_back(command);
        return out;
    }();
    return all;
}

// A linear search by name; if two commands share a name, the one listed earlier wins.
Command const* find_signature(std::string_view name) {
    for (auto const& command : command_signatures())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::string_view type_name(ArgumentType type) {
    switch (type) {
    case ArgumentType::Array:
        return "array";
    case ArgumentType::Number:
        return "number";
    case ArgumentType::Boolean:
        return "boolean";
    case ArgumentType::Text:
        break;
    }
    return "text";
}

} // namespace vorrel::commands
