#pragma once

#include <span>
#include <string_view>

namespace vorrel::commands {

enum class ArgumentType { Text, Array };

struct ArgumentSpec {
    std::string_view key;
    ArgumentType type;
};

// Whether a command may change anything on disk. Writing commands run one at a time, in arrival order;
// reading ones may run beside them and beside each other.
enum class Access { Read, Write };

// Whether a command shows something of the desktop's own (the file dialog), and so needs a window to own it.
enum class Window { None, Needed };

struct CommandSignature {
    std::string_view name;
    std::span<ArgumentSpec const> arguments; // in the order the command reads them
    Access access = Access::Write;
    Window window = Window::None;
};

// The argument keys of every command of the table: what the page's typed command map is checked against,
// and what a command's decoding may read (a read of any other key is refused).
std::span<CommandSignature const> command_signatures();
CommandSignature const* find_signature(std::string_view name);

std::string_view type_name(ArgumentType type);

} // namespace vorrel::commands
