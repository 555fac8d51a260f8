#include "commands/command_table.hpp"
#include "commands/session_json.hpp"
#include "storage/direction.hpp"

namespace vorrel::commands {

void add_direction_commands(CommandTable& table) {
    table.add("save_start_here", [](platform::Services&, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        storage::ProjectDirection direction;
        direction.goal = TRY(args.text("goal"));
        direction.stage = TRY(args.text("stage"));
        direction.problem = TRY(args.text("problem"));
        direction.constraints = TRY(args.text("constraints"));
        direction.next_action = TRY(args.text("nextAction"));
        TRY(storage::save_start_here(path, direction));
        return Json(nullptr);
    });
    table.add("read_project_direction", [](platform::Services&, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return to_json(TRY(storage::read_project_direction(path)));
    });
    table.add("start_here_exists", [](platform::Services&, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return Json(storage::start_here_exists(path));
    });
}

} // namespace vorrel::commands
