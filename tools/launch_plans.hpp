#pragma once

#include "platform/command_line.hpp"
#include "platform/services.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::tools {

using platform::LaunchSpec;

// Whether a file found by the FreeCAD lookup must merely exist or be a program this user may run.
enum class FileCheck { Exists, ExecutableFile };

// Where the FreeCAD lookup looks, in the order it looks there.
struct FreeCadPlaces {
    // Names looked up on PATH.
    std::vector<std::string> path_names;
    // Fixed locations.
    std::vector<std::filesystem::path> candidates;
    // Folders whose entries are searched for one named like FreeCAD.
    std::vector<std::filesystem::path> search_roots;
    // Tried inside a matching folder of a search root, in order.
    std::vector<std::filesystem::path> inside_folder;
    // A matching entry that is itself a program (an AppImage) is an answer too.
    bool entry_may_be_program = false;
    FileCheck check = FileCheck::Exists;
};

// What each external tool starts on one platform. Every member is a pure function: it computes the
// program, its arguments and its working folder, and starts nothing.
struct LaunchPlans {
    LaunchSpec (*file_manager)(std::filesystem::path const& path);
    LaunchSpec (*vscode)(std::filesystem::path const& folder,
                         std::optional<std::filesystem::path> const& file);
    // Tried in order until one starts; the last failure is the one reported.
    std::vector<LaunchSpec> (*terminal)(std::filesystem::path const& folder);
    LaunchSpec (*freecad)(std::filesystem::path const& executable, std::filesystem::path const& cad_folder);
    // The target is the page's text as received: a file path or a web address.
    LaunchSpec (*default_application)(std::string const& target);
    FreeCadPlaces (*freecad_places)(platform::Environment const& environment);
    std::string_view freecad_not_found;
    // How to get a program the plans start that this system may lack, or nothing when it always has it.
    std::optional<std::string_view> (*install_hint)(std::string_view program);
};

LaunchPlans const& linux_plans();
LaunchPlans const& windows_plans();

// The plans of the platform this program was built for.
LaunchPlans const& host_plans();

// Windows only: the PATH lookup runs `cmd /C where NAME` and takes the first line of its output that
// names an existing path.
LaunchSpec windows_path_lookup(std::string const& name);
std::optional<std::filesystem::path> first_existing_where_line(std::string_view output);

// Windows only: the command line CreateProcess receives for a plan (built by the platform's process starter).
using platform::windows_command_line;

} // namespace vorrel::tools
