#pragma once

#include "commands/command_table.hpp"
#include "storage/workspace_scope.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace vorrel::commands {

// A vorrel path argument that passed the workspace scope. Commands go on working with the path as the page
// sent it, so the paths they answer read as the page's own.
struct VorrelPath {
    storage::WorkspaceScope scope;
    std::filesystem::path path;
};

Result<VorrelPath> checked_vorrel_path(platform::Services const& services, std::string const& path);

// The direction documents a command reads must not lead out of the workspace either.
Result<void> check_direction_documents(VorrelPath const& vorrel);

} // namespace vorrel::commands
