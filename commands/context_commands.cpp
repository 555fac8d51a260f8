#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "platform/fs.hpp"
#include "storage/context_pack.hpp"
#include "tools/launch_plans.hpp"

namespace vorrel::commands {

void add_context_commands(CommandTable& table) {
    table.add("generate_context_pack",
              [](platform::Services& services, Arguments const& args) -> Result<Json> {
                  auto const path = TRY(args.path("path"));
                  auto const vorrel = TRY(checked_vorrel_path(services, path));
                  TRY(check_direction_documents(vorrel));
                  TRY(vorrel.scope.inside(vorrel.path / "sessions"));
                  TRY(vorrel.scope.inside(vorrel.path / "media"));
                  TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
                  return Json(TRY(storage::generate_context_pack(services.clock, vorrel.path)));
              });
    table.add("read_context_pack", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
        return Json(TRY(storage::read_context_pack(vorrel.path)));
    });
    table.add("open_context_pack", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
        auto const file = TRY(storage::context_pack_to_open(vorrel.path));
        // The same opener as any file the user opens in its default application.
        TRY(services.processes.start(tools::host_plans().default_application(platform::utf8_of(file))));
        return Json(nullptr);
    });
}

} // namespace vorrel::commands
