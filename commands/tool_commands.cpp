#include "commands/command_table.hpp"
#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "tools/launch.hpp"

namespace vorrel::commands {

namespace {

// Every tool command answers null once its program has started.
Result<void> null_or_error(Result<void> const& outcome, AnswerWriter& out) {
    if (!outcome)
        return Error{outcome.error()};
    out.null();
    return {};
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

Result<void> open_folder(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    return null_or_error(tools::open_folder(tools::host_launcher(services), path), out);
}

Result<void> open_subfolder(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const folder = TRY(args.path("folder"));
    return null_or_error(tools::open_subfolder(tools::host_launcher(services), path, folder), out);
}

Result<void> open_vscode(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    return null_or_error(tools::open_vscode(tools::host_launcher(services), path), out);
}

Result<void> open_vscode_subfolder(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const folder = TRY(args.path("folder"));
    return null_or_error(tools::open_vscode_subfolder(tools::host_launcher(services), path, folder), out);
}

Result<void> open_terminal(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    return null_or_error(tools::open_terminal(tools::host_launcher(services), path), out);
}

Result<void> open_freecad(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    return null_or_error(tools::open_freecad(tools::host_launcher(services), path), out);
}

Result<void> open_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    TRY(check_open_target(services, path));
    return null_or_error(tools::open_file(tools::host_launcher(services), path), out);
}

constexpr ArgumentSpec path_only[] = {{"path", ArgumentType::Text}};
constexpr ArgumentSpec path_and_folder[] = {{"path", ArgumentType::Text}, {"folder", ArgumentType::Text}};
constexpr AnswerSpec null_answer{AnswerType::Null};

// The subfolder commands and FreeCAD's (which opens the CAD folder when it is not found) may create the
// folder they open.
Command const commands[] = {
    {"open_folder", path_only, Access::Read, Window::None, null_answer, open_folder},
    {"open_subfolder", path_and_folder, Access::Write, Window::None, null_answer, open_subfolder},
    {"open_vscode", path_only, Access::Read, Window::None, null_answer, open_vscode},
    {"open_vscode_subfolder", path_and_folder, Access::Write, Window::None, null_answer,
     open_vscode_subfolder},
    {"open_terminal", path_only, Access::Read, Window::None, null_answer, open_terminal},
    {"open_freecad", path_only, Access::Write, Window::None, null_answer, open_freecad},
    {"open_file", path_only, Access::Read, Window::None, null_answer, open_file},
};

} // namespace

std::span<Command const> tool_commands() {
    return commands;
}

} // namespace vorrel::commands
