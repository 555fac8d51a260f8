#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"

#include <filesystem>
#include <string_view>

namespace vorrel::storage {

inline constexpr std::string_view outside_workspace_text = "Path is outside the workspace: ";

// What a session path is wanted for: reading and writing reach the file a link names, deleting removes the
// entry itself and never what it points to.
enum class SessionUse { Read, Write, Delete };

// Where the paths a command receives may lead: every one must lie inside the real workspace root, links
// resolved and compared folder by folder (the asset scheme's rule), and each kind in its own place there.
// A path that does not exist yet is judged by its nearest existing parent. Each check answers the real
// location, or one refusal text naming the path, before the command touches anything.
class WorkspaceScope {
  public:
    static Result<WorkspaceScope> of(platform::Environment const& environment);

    std::filesystem::path const& real_root() const { return m_real_root; }

    // A folder directly in the workspace root; it need not exist yet.
    Result<std::filesystem::path> vorrel_folder(std::string_view path) const;
    // A ".md" name in the sessions folder of a vorrel; for reading and writing, a link there must lead to a
    // file inside the workspace.
    Result<std::filesystem::path> session_document(std::string_view path, SessionUse use) const;
    // A file at any depth under the media folder of a vorrel; the entry itself, as for deleting.
    Result<std::filesystem::path> media_file(std::string_view path) const;
    // A file under the media folder of the given vorrel (a path `vorrel_folder` accepted).
    Result<std::filesystem::path> attachment(std::filesystem::path const& vorrel,
                                             std::string_view path) const;
    // Anything a command derives from a checked path (a document it writes, a folder it creates): a link on
    // the way must not lead it out of the workspace.
    Result<std::filesystem::path> inside(std::filesystem::path const& path) const;

  private:
    explicit WorkspaceScope(std::filesystem::path real_root) : m_real_root(std::move(real_root)) {}

    std::filesystem::path m_real_root;
};

} // namespace vorrel::storage
