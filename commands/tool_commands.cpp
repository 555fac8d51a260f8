#include "commands/command_table.hpp"
#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "tools/launch.hpp"

namespace vorrel::commands {

namespace {

// Every tool command answers null once its program has started.
Result<Json> null_or_error(Result<void> const& outcome) {
    if (!outcome)
        return Error{outcome.error()};
    return Json(nullptr);
}

// A default application may run what it is handed, so a file it opens must lie in the workspace like any
// other path a command takes; an http or https address goes to the browser as it is, any other is refused.
Result<void> check_open_target(platform::Services const& services, std::string const& target) {
    auto const kind = tools::open_target_kind(target);
    if (kind == tools::OpenTarget::WebAddress)
        return {};
    if (kind == tools::OpenTarget::OtherScheme)
        return Error{std::string(tools::other_scheme_text) + text::shown_path(target)};
    auto const path = platform::path_from_utf8(target);
    if (!path.is_absolute())
        return Error{"File path must be an absolute path or a web address."};
    TRY(TRY(workspace_scope(services)).inside(path));
    return {};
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
        TRY(check_open_target(services, path));
        return null_or_error(tools::open_file(tools::host_launcher(services), path));
    });
}

} // namespace vorrel::commands
