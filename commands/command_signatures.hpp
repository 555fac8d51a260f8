#pragma once

#include <span>
#include <string_view>

namespace vorrel::commands {

enum class ArgumentType { Text, Array };

struct ArgumentSpec {
    std::string_view key;
    ArgumentType type;
};

struct CommandSignature {
    std::string_view name;
    std::span<ArgumentSpec const> arguments; // in the order the command reads them
};

// The argument keys of every command of the table: what the page's typed command map is checked against,
// and what a command's decoding may read (a read of any other key is refused).
std::span<CommandSignature const> command_signatures();
CommandSignature const* find_signature(std::string_view name);

std::string_view type_name(ArgumentType type);

} // namespace vorrel::commands
