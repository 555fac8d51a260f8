/*
 * Builds the Linux table of launch plans: each helper turns one request (show a path, open VS
 * Code, open a terminal, start FreeCAD, open a target) into a LaunchSpec with a program, its
 * arguments and an optional working folder. linux_plans gathers the helpers, a fixed not-found
 * message and install_hint into one table. The terminal helper returns one spec per emulator name,
 * in a fixed order. freecad_places lists the fixed places FreeCAD may be in and adds places under
 * HOME when HOME can be used.
 */
#include "tools/launch_plans.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

// Arguments carry the path's own bytes: a path replaced by valid text would name another file here.
std::string bytes(fs::path const& path) {
    return platform::utf8_of(path);
}

LaunchSpec file_manager(fs::path const& path) {
    return {.program = "xdg-open", .arguments = {bytes(path)}, .working_folder = std::nullopt};
}

LaunchSpec vscode(fs::path const& folder, std::optional<fs::path> const& file) {
    LaunchSpec spec{.program = "code", .arguments = {"-n", bytes(folder)}, .working_folder = std::nullopt};
    // When a file is given, it follows the folder in the argument list.
    if (file)
        spec.arguments.push_back(bytes(*file));
    return spec;
}

std::vector<LaunchSpec> terminal(fs::path const& folder) {
    std::vector<LaunchSpec> plans;
    for (auto const* program :
         {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"})
        plans.push_back({.program = program, .arguments = {}, .working_folder = folder});
    return plans;
}

LaunchSpec freecad(fs::path const& executable, fs::path const& cad_folder) {
    // The found executable runs from the CAD folder, so relative paths it uses start there.
    return {.program = bytes(executable), .arguments = {}, .working_folder = cad_folder};
}

LaunchSpec default_application(std::string const& target) {
    // The target is already a string and is passed on unchanged.
    return {.program = "xdg-open", .arguments = {target}, .working_folder = std::nullopt};
}

FreeCadPlaces freecad_places(platform::Environment const& environment) {
    FreeCadPlaces places{
        .path_names = {"freecad", "FreeCAD", "freecad-daily"},
        .candidates = {"/usr/bin/freecad", "/usr/local/bin/freecad", "/snap/bin/freecad",
                       "/var/lib/flatpak/exports/bin/org.freecad.FreeCAD"},
        .search_roots = {"/opt"},
        .inside_folder = {"bin/freecad", "bin/FreeCAD", "AppRun"},
        .entry_may_be_program = true,
        .check = FileCheck::ExecutableFile,
    };
    auto const home = environment.get("HOME");
    // An empty HOME is skipped: "" / ".local/bin" gives the relative path ".local/bin", which
    // would be searched from the current folder. A value that is not valid UTF-8 is skipped as
    // well.
    if (home && !home->empty() && text::is_valid_utf8(*home)) {
        fs::path const folder = *home;
        places.candidates.push_back(folder / ".local/share/flatpak/exports/bin/org.freecad.FreeCAD");
        places.search_roots.push_back(folder / "Applications");
        places.search_roots.push_back(folder / ".local/bin");
    }
    return places;
}

std::optional<std::string_view> install_hint(std::string_view program) {
    if (program == "xdg-open")
        return "Install the xdg-utils package (for example: sudo apt install xdg-utils).";
    if (program == "code")
        return "Install VS Code and make sure its code command is on PATH.";
    if (program == "xterm")
        return "Install a terminal, for example: sudo apt install xterm.";
    // Any other program, including the other terminal names, gets no hint.
    return std::nullopt;
}

} // namespace

LaunchPlans const& linux_plans() {
    // Built once, on the first call, as a function-local static; every call returns the same
    // object.
    static LaunchPlans const plans{
        .file_manager = file_manager,
        .vscode = vscode,
        .terminal = terminal,
        .freecad = freecad,
        .default_application = default_application,
        .freecad_places = freecad_places,
        .freecad_not_found =
            "FreeCAD was not found. CAD folder opened instead. Add freecad to PATH or install FreeCAD.",
        .install_hint = install_hint,
    };
    return plans;
}

} // namespace vorrel::tools
