/*
 * Path checks that command handlers share. A vorrel path is accepted only when the workspace scope
 * takes it as a vorrel folder, and the current and legacy direction documents must both lie inside
 * that scope.
 */
#include "commands/path_arguments.hpp"

#include "platform/fs.hpp"
#include "storage/direction.hpp"

namespace vorrel::commands {

Result<VorrelPath> checked_vorrel_path(platform::Services const& services, std::string const& path) {
    auto scope = TRY(workspace_scope(services));
    TRY(scope.vorrel_folder(path));
    // The path is kept as it was sent, and the scope moves into the result.
    return VorrelPath{.scope = std::move(scope), .path = platform::path_from_utf8(path)};
}

Result<void> check_direction_documents(VorrelPath const& vorrel) {
    TRY(vorrel.scope.inside(storage::direction_document_path(vorrel.path)));
    TRY(vorrel.scope.inside(storage::legacy_direction_document_path(vorrel.path)));
    return {};
}

} // namespace vorrel::commands
