#include "storage/workspace_scope.hpp"
#include "platform/fs.hpp"

#include "platform/scope.hpp"
#include "platform/text.hpp"
#include "storage/workspace.hpp"

#include <optional>
#include <vector>

namespace vorrel::storage {

namespace fs = std::filesystem;
using platform::Missing;

namespace {

Error refusal(std::string_view text, fs::path const& path) {
    return Error{std::string(text) + text::shown_path(platform::utf8_of(path))};
}

bool is_session_name(fs::path const& name) {
    std::string const& text = platform::utf8_of(name);
    auto const dot = text.rfind('.');
    return dot != std::string::npos && dot != 0 && text.substr(dot + 1) == "md";
}

// The entry a path names, its parent's links resolved but not its own: what unlinking it would remove.
std::optional<fs::path> real_entry(fs::path path) {
    // "a/b/" names b, as "a/b" does.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    fs::path const name = path.filename();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    auto parent = platform::real_location(path.parent_path(), Missing::JudgeByParent);
    if (!parent)
        return std::nullopt;
    return *parent / name;
}

} // namespace

Result<WorkspaceScope> WorkspaceScope::of(platform::Environment const& environment) {
    fs::path const root = TRY(workspace_root(environment));
    auto real = platform::real_location(root, Missing::JudgeByParent);
    if (!real)
        return Error{"Could not find USERPROFILE directory."};
    return WorkspaceScope(std::move(*real));
}

namespace {

// The components of a real path below the real root; empty when it does not lie inside.
std::vector<fs::path> parts_below(fs::path const& real_root, std::optional<fs::path> const& real) {
    std::vector<fs::path> parts;
    if (!real || !platform::lies_inside(real_root, *real))
        return parts;
    for (auto const& part : real->lexically_relative(real_root))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

} // namespace

Result<fs::path> WorkspaceScope::vorrel_folder(std::string_view path) const {
    fs::path const given = platform::path_from_utf8(path);
    if (!given.is_absolute())
        return Error{"Vorrel path must be an absolute path."};
    auto const real = platform::real_location(given, Missing::JudgeByParent);
    auto const parts = parts_below(m_real_root, real);
    if (parts.empty())
        return refusal(outside_workspace_text, given);
    if (parts.size() != 1)
        return refusal("Path is not a vorrel folder: ", given);
    return *real;
}

Result<fs::path> WorkspaceScope::session_document(std::string_view path, SessionUse use) const {
    fs::path const given = platform::path_from_utf8(path);
    if (!given.is_absolute())
        return Error{"Session path must be an absolute path."};
    // The name must stand in a sessions folder; reading and writing then follow a link there to wherever in
    // the workspace the user keeps the document.
    auto const entry = real_entry(given);
    auto const parts = parts_below(m_real_root, entry);
    if (parts.empty())
        return refusal(outside_workspace_text, given);
    if (parts.size() != 3 || parts[1] != "sessions" || !is_session_name(parts[2])) {
        // Deleting what is not there changes nothing, wherever in the workspace it would have been.
        if (use == SessionUse::Delete) {
            if (!platform::file_status(*entry, platform::Links::Keep))
                return *entry;
            return Error{"Refusing to delete non-session file."};
        }
        return refusal("Path is not a session document: ", given);
    }
    if (use == SessionUse::Delete)
        return *entry;
    return inside(given);
}

Result<fs::path> WorkspaceScope::media_file(std::string_view path) const {
    fs::path const given = platform::path_from_utf8(path);
    if (!given.is_absolute())
        return Error{"Media path must be an absolute path."};
    auto const real = real_entry(given);
    auto const parts = parts_below(m_real_root, real);
    if (parts.empty())
        return refusal(outside_workspace_text, given);
    if (parts.size() < 3 || parts[1] != "media")
        return refusal("Path is not in a vorrel's media folder: ", given);
    return *real;
}

Result<fs::path> WorkspaceScope::attachment(fs::path const& vorrel, std::string_view path) const {
    fs::path const given = platform::path_from_utf8(path);
    if (!given.is_absolute())
        return Error{"Media path must be an absolute path."};
    auto const real = platform::real_location(given, Missing::JudgeByParent);
    if (parts_below(m_real_root, real).empty())
        return refusal(outside_workspace_text, given);
    auto const media = platform::real_location(vorrel / "media", Missing::JudgeByParent);
    if (!media || !platform::lies_inside(*media, *real))
        return refusal("Attachment is not in the vorrel's media folder: ", given);
    return *real;
}

Result<fs::path> WorkspaceScope::inside(fs::path const& path) const {
    auto const real = platform::real_location(path, Missing::JudgeByParent);
    if (parts_below(m_real_root, real).empty())
        return refusal(outside_workspace_text, path);
    return *real;
}

} // namespace vorrel::storage
