#pragma once

// Opening a vorrel, its subfolders, files and web addresses in programs outside the system. What is
// started comes from a platform's plans; the programs are started and never waited for.

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "tools/freecad_lookup.hpp"
#include "tools/launch_plans.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel::tools {

struct Launcher {
    platform::ProcessStarter& processes;
    platform::Environment const& environment;
    LaunchPlans const& plans;
    PathLookup find_on_path;
};

// This platform's plans, with PATH read from the services' environment.
Launcher host_launcher(platform::Services& services);

Result<void> open_folder(Launcher const& launcher, std::string_view path);
Result<void> open_subfolder(Launcher const& launcher, std::string_view path, std::string_view folder);
Result<void> open_vscode(Launcher const& launcher, std::string_view path);
Result<void> open_vscode_subfolder(Launcher const& launcher, std::string_view path, std::string_view folder);
Result<void> open_terminal(Launcher const& launcher, std::string_view path);
Result<void> open_freecad(Launcher const& launcher, std::string_view path);
// What a target for the default application is. The opener hands an address of any other scheme to
// whatever program claims it, with whatever that program makes of it ("mailto:...?attach=FILE" has mail
// programs attach a file), so only http and https addresses pass.
enum class OpenTarget { WebAddress, OtherScheme, Path };
OpenTarget open_target_kind(std::string_view target);
inline constexpr std::string_view other_scheme_text = "Only http and https web addresses can be opened: ";

// How long the default application's opener is watched for a failed end; one still running after it has
// handed the target on.
inline constexpr std::chrono::milliseconds opener_watch{1500};

// The target goes to the default application exactly as received: a file path or an http or https address.
// It fails when the opener ends with a failure within the watch.
Result<void> open_file(Launcher const& launcher, std::string const& target);

// What a file is when the desktop's opener may run it rather than show it (a launcher, a script, a
// program), judged by its name's ending, its first bytes and whether its mode lets anyone run it; nothing
// for a file it only shows. A received file can be named to look like a picture, so the name is not
// trusted alone.
std::optional<std::string_view> runnable_kind(std::string_view file_name, std::string_view head,
                                              bool executable);
// How many first bytes `runnable_kind` looks at.
inline constexpr std::size_t runnable_head_bytes = 4;
// Why open_file refused a file the opener may run: it is opened only once the user has been asked.
std::string runnable_refusal(std::string_view shown_name, std::string_view kind);

// Starts the file manager on a path that exists.
Result<void> open_in_file_manager(Launcher const& launcher, std::filesystem::path const& path);

// The starting file a subfolder gets when VS Code opens it, matched on the folder name as the page sent it.
std::optional<std::string_view> starting_file_name(std::string_view folder_argument);
std::string starting_file_text(std::string_view file_name);

} // namespace vorrel::tools
