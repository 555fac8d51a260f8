#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/session_json.hpp"
#include "storage/direction.hpp"

namespace vorrel::commands {

namespace {

// The record a save was based on: its five texts in document order.
Result<storage::ProjectDirection> expected_direction(Json const& array) {
    auto const refused = [] {
        return Error{invalid_argument_text("save_project_direction", "expected",
                                           "five texts: goal, stage, problem, constraints, next action")};
    };
    if (array.size() != 5)
        return refused();
    for (auto const& item : array)
        if (!item.is_string())
            return refused();
    return storage::ProjectDirection{array[0].get<std::string>(), array[1].get<std::string>(),
                                     array[2].get<std::string>(), array[3].get<std::string>(),
                                     array[4].get<std::string>()};
}

} // namespace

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
    // The save the page makes: refused with a clear text when the document changed since the page read it.
    table.add("save_project_direction",
              [](platform::Services& services, Arguments const& args) -> Result<Json> {
                  auto const path = TRY(args.path("path"));
                  storage::ProjectDirection direction;
                  direction.goal = TRY(args.text("goal"));
                  direction.stage = TRY(args.text("stage"));
                  direction.problem = TRY(args.text("problem"));
                  direction.constraints = TRY(args.text("constraints"));
                  direction.next_action = TRY(args.text("nextAction"));
                  auto const expected = TRY(expected_direction(TRY(args.array("expected"))));
                  auto const vorrel = TRY(checked_vorrel_path(services, path));
                  TRY(vorrel.scope.inside(storage::direction_document_path(vorrel.path)));
                  TRY(check_direction_documents(vorrel));
                  TRY(storage::save_direction_if_unchanged(vorrel.path, direction, expected));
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
