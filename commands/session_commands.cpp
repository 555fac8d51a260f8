#include "commands/command_table.hpp"

namespace vorrel::commands {

void add_session_commands(CommandTable&) {}

} // namespace vorrel::commands
