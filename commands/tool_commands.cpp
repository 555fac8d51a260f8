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
// The answer is what the opener may run instead of showing, or nothing.
Result<std::optional<std::string_view>> check_open_target(platform::Services const& services,
                                                          std::string const& target) {
    auto const kind = tools::open_target_kind(target);
    if (kind == tools::OpenTarget::WebAddress)
        return std::optional<std::string_view>();
    if (kind == tools::OpenTarget::OtherScheme)
        return Error{std::string(tools::other_scheme_text) + text::shown_path(target)};
    auto const path = platform::path_from_utf8(target);
    if (!path.is_absolute())
        return Error{"File path must be an absolute path or a web address."};
    auto const scope = TRY(workspace_scope(services));
    auto const real = TRY(scope.inside(path));
    auto const status = platform::file_status(real, platform::Links::Follow);
    if (!status || status->kind != platform::FileKind::Regular)
        return std::optional<std::string_view>();
    // A file that cannot be read cannot be judged either, so it is asked about like a program.
    auto const sample = platform::sample_file_beneath(scope.real_root(), real, tools::runnable_head_bytes);
    if (!sample)
        return std::optional<std::string_view>("a file that could not be examined");
    return tools::runnable_kind(platform::utf8_of(real.filename()), sample->head, sample->executable);
}

Result<void> runnable_kind(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const kind = TRY(check_open_target(services, path));
    out.text(kind.value_or(""));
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

// A file the opener may run is refused here: the page asks the user first and then opens it with
// open_file_confirmed.
Result<void> open_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    if (auto const kind = TRY(check_open_target(services, path)))
        return Error{tools::runnable_refusal(text::shown_path(path), *kind)};
    return null_or_error(tools::open_file(tools::host_launcher(services), path), out);
}

Result<void> open_file_confirmed(platform::Services& services, Arguments const& args, AnswerWriter& out) {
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
    {"runnable_kind", path_only, Access::Read, Window::None, {AnswerType::Text}, runnable_kind},
    {"open_file_confirmed", path_only, Access::Read, Window::None, null_answer, open_file_confirmed},
};

} // namespace

std::span<Command const> tool_commands() {
    return commands;
}

} // namespace vorrel::commands
