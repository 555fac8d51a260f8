#pragma once

// The host's compiled-in configuration. Qt-free, so it is tested without a window system.

#include "platform/result.hpp"
#include "platform/services.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::host {

inline constexpr std::string_view product_name = "project-vorrel";
inline constexpr std::string_view product_version = "0.1.0";
// The desktop entry's name without ".desktop": the window manager groups the windows under its icon.
inline constexpr std::string_view application_id = "org.vorrel.ProjectVorrel";
inline constexpr std::string_view app_scheme = "app";
inline constexpr std::string_view app_host = "localhost";
inline constexpr std::string_view asset_scheme = "asset";
inline constexpr std::string_view launcher_label = "main";
inline constexpr std::string_view launcher_title = "project-vorrel";
inline constexpr int launcher_width = 800;
inline constexpr int launcher_height = 600;

// Shell operations the page may ask for through the bridge, checked against the permission set.
inline constexpr std::string_view create_window_operation = "shell:create_window";
inline constexpr std::string_view open_url_operation = "shell:open_url";

// The page security policy: its directives and nothing else.
std::string content_security_policy();

// The type the app scheme answers for one of the page's own files, by its name's ending; empty for an ending
// it does not know (the system's type database then decides).
std::string_view page_file_type(std::string_view path);

// Puts the policy into the page's entry document as the first element of its head.
Result<std::string> with_security_policy(std::string_view index_html);

// The shell's own operations, each declared once: its arguments and whether it acts on windows (and so runs
// on the GUI thread). The bridge decodes a call's arguments from this record before the operation runs.
enum class ShellArgumentType { Text, Number };
enum class Presence { Required, Optional };

struct ShellArgument {
    std::string_view key;
    ShellArgumentType type;
    Presence presence = Presence::Required;
};

struct ShellOperation {
    std::string_view name;
    std::span<ShellArgument const> arguments;
    bool needs_window = true;
};

std::span<ShellOperation const> shell_operations();
ShellOperation const* find_shell_operation(std::string_view name);

bool is_shell_operation(std::string_view name);
bool is_granted(std::string_view window_label, std::string_view operation);
std::string refused_operation_text(std::string_view window_label, std::string_view operation);

// The file an asset address names, when it may be served: the raw (percent-encoded) path of the address
// must decode to an absolute path whose canonical form is a regular file inside the canonical workspace
// root, compared folder by folder.
std::optional<std::filesystem::path> asset_file(platform::Environment const& environment,
                                                std::string_view encoded_path);

std::string percent_decode(std::string_view text);

// The flags the web engine reads: QTWEBENGINE_CHROMIUM_FLAGS when that is set (words split at blanks outside
// double quotes), else the program's arguments after `--webEngineArgs`.
std::vector<std::string> engine_flags(std::optional<std::string_view> flags_variable,
                                      std::span<char* const> arguments);

// Whether the flags hold the switch `name` as the engine reads one ("--name" or "-name", with or without
// "=value"), before a "--" that ends the switches.
bool has_engine_switch(std::span<std::string const> flags, std::string_view name);

} // namespace vorrel::host
