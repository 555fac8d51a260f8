#include "commands/command_table.hpp"

namespace vorrel::commands {

void add_direction_commands(CommandTable&) {}

} // namespace vorrel::commands
