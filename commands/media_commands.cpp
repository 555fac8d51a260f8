#include "commands/command_table.hpp"

namespace vorrel::commands {

void add_media_commands(CommandTable&) {}

} // namespace vorrel::commands
