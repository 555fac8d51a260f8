#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/session_json.hpp"
#include "storage/direction.hpp"

namespace vorrel::commands {

void add_direction_commands(CommandTable& table) {
    table.add("save_start_here", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        storage::ProjectDirection direction;
        direction.goal = TRY(args.text("goal"));
        direction.stage = TRY(args.text("stage"));
        direction.problem = TRY(args.text("problem"));
        direction.constraints = TRY(args.text("constraints"));
        direction.next_action = TRY(args.text("nextAction"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(storage::direction_document_path(vorrel.path)));
        TRY(storage::save_start_here(vorrel.path, direction));
        return Json(nullptr);
    });
    table.add("read_project_direction",
              [](platform::Services& services, Arguments const& args) -> Result<Json> {
                  auto const path = TRY(args.path("path"));
                  auto const vorrel = TRY(checked_vorrel_path(services, path));
                  TRY(check_direction_documents(vorrel));
                  return to_json(TRY(storage::read_project_direction(vorrel.path)));
              });
    table.add("start_here_exists", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        return Json(storage::start_here_exists(vorrel.path));
    });
}

} // namespace vorrel::commands
