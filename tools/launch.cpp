/*
 * Starts outside programs on a vorrel's paths. Each open_ function resolves the page's path
 * through the workspace scope, asks the Launcher's plans for a LaunchSpec and hands it to the
 * process starter, turning a start failure into a message. Launcher bundles the starter, the
 * environment, the platform plans and a PATH lookup. Also sorts targets for open_file, names the
 * kind of file an opener could run, and builds the notes file a subfolder gets in VS Code.
 */
#include "tools/launch.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/workspace.hpp"
#include "storage/workspace_scope.hpp"

namespace vorrel::tools {

namespace fs = std::filesystem;

// The lambda holds the environment by reference, so that object must outlive the Launcher; PATH
// and PATHEXT are read anew on every lookup.
Launcher host_launcher(platform::Services& services) {
    platform::Environment const& environment = services.environment;
    return Launcher{
        .processes = services.processes,
        .environment = environment,
        .plans = host_plans(),
        .find_on_path =
            [&environment](std::string const& name) {
                return find_executable_on_path(environment.get("PATH"), name, environment.get("PATHEXT"));
            },
    };
}

namespace {

// The path rules of the external tools, held to the workspace like every other command's paths.
Result<fs::path> vorrel_root(Launcher const& launcher, std::string_view path) {
    auto const scope = TRY(storage::WorkspaceScope::of(launcher.environment));
    return storage::resolve_vorrel_path(path, &scope);
}

Result<fs::path> vorrel_subfolder(Launcher const& launcher, std::string_view path, std::string_view folder) {
    auto const scope = TRY(storage::WorkspaceScope::of(launcher.environment));
    return storage::resolve_subfolder(path, folder, &scope);
}

// Why a program did not start. A program this system can lack and that is nowhere on PATH is named with how
// to install it, since the system's own text ("No such file or directory") reads as if the target were
// missing.
std::string start_failure(Launcher const& launcher, LaunchSpec const& spec, std::string const& reason) {
    // A plan may leave install_hint null, and then no hint is given. The PATH check runs only when
    // a hint exists, so "not installed" is said only when the plan knows how to install the
    // program and PATH lacks it.
    auto const hint = launcher.plans.install_hint ? launcher.plans.install_hint(spec.program) : std::nullopt;
    if (hint && !launcher.find_on_path(spec.program))
        return spec.program + " is not installed. " + std::string(*hint);
    return reason;
}

Result<void> start(Launcher const& launcher, LaunchSpec const& spec) {
    if (auto started = launcher.processes.start(spec); !started)
        return Error{start_failure(launcher, spec, started.error())};
    return {};
}

} // namespace

Result<void> open_in_file_manager(Launcher const& launcher, fs::path const& path) {
    std::string const shown = text::shown_path(platform::utf8_of(path));
    // A path that cannot be examined is refused before anything starts, with its shown form in the
    // message.
    if (!platform::can_examine(path))
        return Error{"Target path does not exist: " + shown};
    if (auto started = start(launcher, launcher.plans.file_manager(path)); !started)
        return Error{"Explorer failed to open " + shown + ": " + started.error()};
    return {};
}

Result<void> open_folder(Launcher const& launcher, std::string_view path) {
    return open_in_file_manager(launcher, TRY(vorrel_root(launcher, path)));
}

Result<void> open_subfolder(Launcher const& launcher, std::string_view path, std::string_view folder) {
    return open_in_file_manager(launcher, TRY(vorrel_subfolder(launcher, path, folder)));
}

Result<void> open_vscode(Launcher const& launcher, std::string_view path) {
    fs::path const root = TRY(vorrel_root(launcher, path));
    fs::path const readme = root / "README.md";
    std::optional<fs::path> file;
    // README.md is handed over only when it can be examined; otherwise VS Code gets the folder
    // alone.
    if (platform::can_examine(readme))
        file = readme;
    if (auto started = start(launcher, launcher.plans.vscode(root, file)); !started)
        return Error{"VS Code failed to open vorrel root: " + started.error()};
    return {};
}

Result<void> open_vscode_subfolder(Launcher const& launcher, std::string_view path, std::string_view folder) {
    fs::path const dir = TRY(vorrel_subfolder(launcher, path, folder));
    std::optional<fs::path> file;
    // Folders other than the five names known to starting_file_name get no starting file.
    if (auto const name = starting_file_name(folder)) {
        file = dir / *name;
        // Created only when nothing is there yet, in one step, so a file the user has written is never
        // replaced, not even by two windows opening the folder at once.
        TRY(platform::create_file_exclusive(*file, starting_file_text(*name)));
    }
    if (auto started = start(launcher, launcher.plans.vscode(dir, file)); !started)
        return Error{"VS Code failed to open " + text::shown_path(platform::utf8_of(dir)) + ": " +
                     started.error()};
    return {};
}

Result<void> open_terminal(Launcher const& launcher, std::string_view path) {
    fs::path const root = TRY(vorrel_root(launcher, path));
    std::string last_failure;
    // Plans are tried in turn and the first that starts ends the loop. With no plans at all,
    // last_failure stays empty and the message ends at the colon.
    for (auto const& plan : launcher.plans.terminal(root)) {
        auto started = start(launcher, plan);
        if (started)
            return {};
        last_failure = started.error();
    }
    return Error{"Terminal failed to open at vorrel root: " + last_failure};
}

Result<void> open_freecad(Launcher const& launcher, std::string_view path) {
    // The cad folder is resolved first, so a bad path fails before any FreeCAD search.
    fs::path const cad = TRY(vorrel_subfolder(launcher, path, "cad"));
    auto const executable =
        find_freecad(launcher.plans.freecad_places(launcher.environment), launcher.find_on_path);
    // Without FreeCAD the cad folder is still opened in the file manager, but the call reports the
    // plan's not-found text, or both failures when the folder does not open either.
    if (!executable) {
        if (auto opened = open_in_file_manager(launcher, cad); !opened)
            return Error{"FreeCAD was not found, and the CAD folder did not open either. " + opened.error()};
        return Error{std::string(launcher.plans.freecad_not_found)};
    }
    // Started directly rather than through start, so no install hint is added to this failure.
    if (auto started = launcher.processes.start(launcher.plans.freecad(*executable, cad)); !started)
        return Error{"FreeCAD failed to launch: " + started.error()};
    // Once FreeCAD has started, the folder is opened as well, and that step's failure becomes this
    // call's result.
    return open_in_file_manager(launcher, cad);
}

OpenTarget open_target_kind(std::string_view target) {
    auto const is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto const is_digit = [](char c) { return c >= '0' && c <= '9'; };
    // A scheme is a letter, then letters, digits, "+", "-" or ".", then ":"; one letter alone is a drive.
    std::size_t end = 0;
    while (end < target.size() &&
           (is_letter(target[end]) || (end > 0 && (is_digit(target[end]) || target[end] == '+' ||
                                                   target[end] == '-' || target[end] == '.'))))
        ++end;
    if (end < 2 || end >= target.size() || target[end] != ':')
        return OpenTarget::Path;
    std::string scheme(target.substr(0, end));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    bool const web = (scheme == "http" || scheme == "https") && target.substr(end + 1).starts_with("//");
    return web ? OpenTarget::WebAddress : OpenTarget::OtherScheme;
}

Result<void> open_file(Launcher const& launcher, std::string const& target) {
    if (open_target_kind(target) == OpenTarget::OtherScheme)
        return Error{std::string(other_scheme_text) + text::shown_path(target)};
    // The desktop's opener starts and then looks for a program; when it finds none it ends with a failure
    // soon after. It is watched a short while, so that failure is told rather than nothing happening.
    LaunchSpec spec = launcher.plans.default_application(target);
    spec.watch_for_failure = opener_watch;
    if (auto started = start(launcher, spec); !started)
        return Error{"No application opened " + text::shown_path(target) + ": " + started.error()};
    return {};
}

namespace {

// Pairs a match string with its kind text; runnable_heads reuses it, holding first bytes in
// ending.
struct NameEnding {
    std::string_view ending;
    std::string_view kind;
};

// Endings, lower case, of files a desktop's opener hands to something that runs them.
constexpr NameEnding runnable_endings[] = {
    {".desktop", "a desktop launcher"},
    {".sh", "a shell script"},
    {".bash", "a shell script"},
    {".zsh", "a shell script"},
    {".ksh", "a shell script"},
    {".csh", "a shell script"},
    {".fish", "a shell script"},
    {".command", "a shell script"},
    {".py", "a Python script"},
    {".pyw", "a Python script"},
    {".pl", "a Perl script"},
    {".rb", "a Ruby script"},
    {".php", "a PHP script"},
    {".appimage", "a program"},
    {".run", "a program"},
    {".bin", "a program"},
    {".elf", "a program"},
    {".jar", "a Java program"},
    {".exe", "a Windows program"},
    {".com", "a Windows program"},
    {".scr", "a Windows program"},
    {".msi", "a Windows installer"},
    {".bat", "a Windows script"},
    {".cmd", "a Windows script"},
    {".ps1", "a PowerShell script"},
    {".vbs", "a Windows script"},
    {".js", "a script"},
    {".wsf", "a Windows script"},
    {".hta", "a Windows script"},
    {".lnk", "a Windows shortcut"},
};

// First bytes of programs and scripts, whatever the file is named.
constexpr NameEnding runnable_heads[] = {
    {"\x7f"
     "ELF",
     "a program"},
    {"#!", "a script"},
    {"MZ", "a Windows program"},
};

} // namespace

std::optional<std::string_view> runnable_kind(std::string_view file_name, std::string_view head,
                                              bool executable) {
    // Endings are checked before first bytes, so a "run.sh" that starts with an ELF header is
    // still reported as a shell script.
    std::string lower(file_name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    for (auto const& entry : runnable_endings)
        if (lower.size() > entry.ending.size() && lower.ends_with(entry.ending))
            return entry.kind;
    for (auto const& entry : runnable_heads)
        if (head.starts_with(entry.ending))
            return entry.kind;
    // A file that no name or head matches still counts as runnable when the caller says its mode
    // allows running it.
    if (executable)
        return "an executable file";
    return std::nullopt;
}

std::string runnable_refusal(std::string_view shown_name, std::string_view kind) {
    // E.g. "run.sh" with "a shell script" gives "run.sh is a shell script, which opening may run.
    // It is opened only after the user is asked."
    return std::string(shown_name) + " is " + std::string(kind) +
           ", which opening may run. It is opened only after the user is asked.";
}

std::optional<std::string_view> starting_file_name(std::string_view folder_argument) {
    // Matched exactly and case-sensitively, so "CAD" gets no starting file.
    if (folder_argument == "cad")
        return "CAD_NOTES.md";
    if (folder_argument == "code")
        return "CODE_NOTES.md";
    if (folder_argument == "media")
        return "MEDIA_NOTES.md";
    if (folder_argument == "context")
        return "CONTEXT_NOTES.md";
    if (folder_argument == "exports")
        return "EXPORT_NOTES.md";
    return std::nullopt;
}

std::string starting_file_text(std::string_view file_name) {
    // Drops the last three characters (".md") and turns underscores into spaces: "CAD_NOTES.md"
    // gives the title "CAD NOTES".
    std::string title{file_name.substr(0, file_name.size() - std::string_view(".md").size())};
    for (char& c : title)
        if (c == '_')
            c = ' ';
    return "# " + title +
           "\n\nThis file exists so the vorrel subfolder opens with a clear starting point.\n\n## Purpose\n\n"
           "Describe what belongs in this folder.\n\n";
}

} // namespace vorrel::tools
