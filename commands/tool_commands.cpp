#include "commands/command_table.hpp"

namespace vorrel::commands {

void add_tool_commands(CommandTable&) {}

} // namespace vorrel::commands
