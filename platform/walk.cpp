#include "platform/walk.hpp"

#include "platform/fs.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"

#include <set>
#include <utility>

namespace vorrel::platform {

namespace {

// Windows takes either separator and a drive name ("C:") is joined to a name without one, as
// `std::filesystem::path` does; the system's own separator is the one added.
#ifdef _WIN32
constexpr char separator = '\\';
bool needs_separator(std::string_view folder) {
    bool const drive = folder.size() == 2 && folder[1] == ':';
    return !folder.empty() && !folder.ends_with('/') && !folder.ends_with('\\') && !drive;
}
#else
constexpr char separator = '/';
bool needs_separator(std::string_view folder) {
    return !folder.empty() && !folder.ends_with('/');
}
#endif

} // namespace

std::string joined_path(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    append_joined_path(out, folder, name);
    return out;
}

void append_joined_path(std::string& out, std::string_view folder, std::string_view name) {
    out.append(folder);
    if (needs_separator(folder))
        out.push_back(separator);
    out.append(name);
}

namespace {

struct TreeWalk {
    WalkVisitor& visitor;
    std::set<FileIdentity> visited;
    std::filesystem::path boundary;
};

// Whether an entry that may be a link leads out of the boundary. Only links cost a look of their own.
bool leads_out(TreeWalk const& walk, Folder const& folder, std::string_view name, EntryType listed) {
    if (listed != EntryType::Link && listed != EntryType::Unknown)
        return false;
    std::string const path = joined_path(folder.path(), name);
    auto const own = file_status(path_from_utf8(path), Links::Keep);
    if (!own || own->kind != FileKind::Link)
        return false;
    auto const real = real_location(path_from_utf8(path), Missing::Refuse);
    // A link to nowhere stands for itself, inside; one that cannot be resolved for another reason leads
    // nowhere the walk may go.
    if (!real)
        return can_examine(path_from_utf8(path));
    return !lies_inside(walk.boundary, *real) && *real != walk.boundary;
}

Error walk_error(std::string const& system_text, std::string_view where) {
    return Error{system_text + ": " + text::shown_path(where)};
}

Result<void> walk_folder(TreeWalk& walk, Folder& folder, std::optional<std::string_view> top) {
    std::string_view name;
    EntryType listed = EntryType::Unknown;
    while (true) {
        auto more = folder.next(name, listed);
        if (!more)
            return walk_error(more.error(), folder.path());
        if (!*more)
            return {};
        if (!walk.visitor.wants(name, listed) || leads_out(walk, folder, name, listed))
            continue;
        if (listed == EntryType::File && !walk.visitor.looks_at(name)) {
            TRY(walk.visitor.file(WalkedFile{
                .folder = folder, .name = name, .status = EntryStatus{.type = EntryType::File}, .top = top}));
            continue;
        }
        auto const status = folder.status(name.data());
        if (!status)
            return walk_error(status.error(), joined_path(folder.path(), name));
        if (status->type != EntryType::Folder) {
            TRY(walk.visitor.file(WalkedFile{.folder = folder, .name = name, .status = *status, .top = top}));
            continue;
        }
        if (!walk.visited.insert(FileIdentity{status->device, status->inode}).second)
            continue;
        auto inner = folder.open_folder(name.data());
        if (!inner)
            return walk_error(inner.error(), joined_path(folder.path(), name));
        // The name lives in the listing's buffer, which the inner walk does not touch; at the top the
        // category must outlive it, so it is kept.
        std::string const kept_top = top ? std::string() : std::string(name);
        TRY(walk_folder(walk, *inner, top ? top : std::optional<std::string_view>(kept_top)));
    }
}

} // namespace

Result<void> walk_tree(std::string const& root, WalkVisitor& visitor, std::filesystem::path const& boundary) {
    auto const root_status = file_status(path_from_utf8(root), Links::Follow);
    if (!root_status)
        return {};
    auto const real_root = real_location(path_from_utf8(root), Missing::Refuse);
    if (!real_root || (*real_root != boundary && !lies_inside(boundary, *real_root)))
        return {};
    auto folder = Folder::open(root);
    if (!folder)
        return walk_error(folder.error(), root);
    TreeWalk walk{.visitor = visitor, .visited = {root_status->identity}, .boundary = boundary};
    return walk_folder(walk, *folder, std::nullopt);
}

} // namespace vorrel::platform
