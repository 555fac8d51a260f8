#include "commands/command_table.hpp"
#include "tools/launch.hpp"

namespace vorrel::commands {

namespace {

// Every tool command answers null once its program has started.
Result<Json> null_or_error(Result<void> const& outcome) {
    if (!outcome)
        return Error{outcome.error()};
    return Json(nullptr);
}

} // namespace

void add_tool_commands(CommandTable& table) {
    table.add("open_folder", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return null_or_error(tools::open_folder(tools::host_launcher(services), path));
    });
    table.add("open_subfolder", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const folder = TRY(args.path("folder"));
        return null_or_error(tools::open_subfolder(tools::host_launcher(services), path, folder));
    });
    table.add("open_vscode", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return null_or_error(tools::open_vscode(tools::host_launcher(services), path));
    });
    table.add(
        "open_vscode_subfolder", [](platform::Services& services, Arguments const& args) -> Result<Json> {
            auto const path = TRY(args.path("path"));
            auto const folder = TRY(args.path("folder"));
            return null_or_error(tools::open_vscode_subfolder(tools::host_launcher(services), path, folder));
        });
    table.add("open_terminal", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return null_or_error(tools::open_terminal(tools::host_launcher(services), path));
    });
    table.add("open_freecad", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return null_or_error(tools::open_freecad(tools::host_launcher(services), path));
    });
    table.add("open_file", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        return null_or_error(tools::open_file(tools::host_launcher(services), path));
    });
}

} // namespace vorrel::commands
