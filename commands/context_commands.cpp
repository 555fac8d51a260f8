#include "commands/command_table.hpp"
#include "storage/context_pack.hpp"
#include "tools/launch_plans.hpp"

namespace vorrel::commands {

void add_context_commands(CommandTable& table) {
    table.add("generate_context_pack",
              [](platform::Services& services, Arguments const& args) -> Result<Json> {
                  auto const path = TRY(args.path("path"));
                  return Json(TRY(storage::generate_context_pack(services.clock, path)));
              });
    table.add("read_context_pack", [](platform::Services&, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return Json(TRY(storage::read_context_pack(path)));
    });
    table.add("open_context_pack", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const file = TRY(storage::context_pack_to_open(path));
        // The same opener as any file the user opens in its default application.
        TRY(services.processes.start(tools::host_plans().default_application(file.native())));
        return Json(nullptr);
    });
}

} // namespace vorrel::commands
