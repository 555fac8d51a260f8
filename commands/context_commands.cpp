#include "commands/command_table.hpp"

namespace vorrel::commands {

void add_context_commands(CommandTable&) {}

} // namespace vorrel::commands
