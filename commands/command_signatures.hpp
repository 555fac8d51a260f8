#pragma once

#include "commands/answer_writer.hpp"
#include "platform/result.hpp"

#include <span>
#include <string_view>

namespace vorrel::platform {
struct Services;
}

namespace vorrel::commands {

class Arguments;

enum class ArgumentType { Text, Array, Number, Boolean };

struct ArgumentSpec {
    std::string_view key;
    ArgumentType type;
    RecordType const* items = nullptr; // an array's elements
    // A key the caller may leave out (or send as null); ill-typed, it is refused like any other.
    bool optional = false;
};

// Whether a command may change anything on disk. Writing commands run one at a time, in arrival order;
// reading ones may run beside them and beside each other.
enum class Access { Read, Write };

// Whether a command shows something of the desktop's own (the file dialog), and so needs a window to own it.
enum class Window { None, Needed };

enum class AnswerType { Null, Boolean, Text, Record, Records };

struct AnswerSpec {
    AnswerType type = AnswerType::Null;
    RecordType const* record = nullptr; // of a record, or of each element of a list of them
};

// Decodes a command's arguments (through `Arguments`, in the declared order), runs it and writes its
// answer.
using Handler = Result<void> (*)(platform::Services& services, Arguments const& args, AnswerWriter& out);

// One command, declared once beside its body: everything else (the table, the command-line program's
// refusals, the page's typed command map, the fuzz target's readers) is derived from these records.
struct Command {
    std::string_view name;
    std::span<ArgumentSpec const> arguments; // in the order the command reads them
    Access access = Access::Write;
    Window window = Window::None;
    AnswerSpec answer{};
    Handler handler = nullptr;
};
using CommandSignature = Command;

// Every command of the program, feature by feature.
std::span<Command const> command_signatures();
Command const* find_signature(std::string_view name);

std::string_view type_name(ArgumentType type);

// Each feature declares its commands in a file of its own.
std::span<Command const> vorrel_commands();
std::span<Command const> direction_commands();
std::span<Command const> session_commands();
std::span<Command const> media_commands();
std::span<Command const> context_commands();
std::span<Command const> tool_commands();
std::span<Command const> search_commands();

} // namespace vorrel::commands
