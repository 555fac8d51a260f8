#pragma once

#include "platform/result.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel::platform {

// What a folder's listing or a look at an entry says stands under a name. `Unknown` is a listing that did
// not say (some file systems never do); only a look can tell then.
enum class EntryType { Unknown, File, Folder, Link, Other };

// What a look at an entry found: with links followed, or the link itself when its target is gone.
struct EntryStatus {
    EntryType type = EntryType::Unknown;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t modified_seconds = 0; // 0 for a time before 1970
    std::uint64_t size = 0;
    // The modification time as finely as the file system keeps it, in nanoseconds since the Unix epoch.
    std::int64_t modified_nanoseconds = 0;
};

// One open folder. On POSIX entries are named relative to it, so a listing of thousands of files builds no
// path per entry and looks at each one with a single system call; Windows reaches them by their joined path.
class Folder {
  public:
    ~Folder();
    Folder(Folder&&) noexcept;
    Folder& operator=(Folder&&) noexcept;

    // Opens a folder by its path (links followed); the error is the system's text.
    static Result<Folder> open(std::string path);

    // The folder's path as it was opened (or as its parent's path joined with the name by `joined_path`).
    std::string const& path() const { return m_path; }

    // The next entry's name and what the listing says it is; false at the end. "." and ".." are left out.
    // The name ends in a NUL character, as the calls below need, and stays valid until the next call.
    Result<bool> next(std::string_view& name, EntryType& listed);

    // A look at the entry, links followed; when that fails (a link to nowhere), at the entry itself. The
    // error is the system's text for the entry that cannot be examined at all.
    Result<EntryStatus> status(char const* name) const;

    // Names are an entry's name in this folder, ending in a NUL character.

    // Opens an entry that is a folder (links followed).
    Result<Folder> open_folder(char const* name) const;

    // Reads a file of this folder whole, under the rules of `read_file`: a pipe or a device is refused
    // without waiting on it, a file beyond `limit` is an error.
    Result<std::string> read_file(char const* name, std::size_t limit) const;

    // The same into `buffer`, whose storage serves the next file too; the answer views the bytes in it.
    // With `Look::Skip` no look is taken first: a pipe then reads as empty and a device fails at `limit`.
    // That suits an entry the listing already called a regular file, or a reader that counts every failure
    // and every text it cannot parse as nothing there.
    enum class Look { First, Skip };
    Result<std::string_view> read_file(char const* name, std::size_t limit, std::string& buffer,
                                       Look look) const;

    // The same with a look first, which `looked` receives: the type, size and time of the file as it was
    // read (its type Unknown when no look could be taken). On Windows the look is by name, then the read.
    Result<std::string_view> read_file(char const* name, std::size_t limit, std::string& buffer,
                                       EntryStatus& looked) const;

  private:
    struct Handle;
    Folder(std::unique_ptr<Handle> handle, std::string path);

    std::unique_ptr<Handle> m_handle;
    std::string m_path;
};

// One file met by `walk_tree`, with the folder it lies in for reading files beside it.
struct WalkedFile {
    Folder const& folder;
    std::string_view name;
    EntryStatus status;
    // The name of the walked folder's entry this file lies under; nothing for a file directly in it.
    std::optional<std::string_view> top;
};

class WalkVisitor {
  public:
    virtual ~WalkVisitor() = default;
    // Asked first for every entry, from its name and what the listing says alone: false skips it without a
    // look of its own, which is most of the cost of a walk.
    virtual bool wants(std::string_view name, EntryType listed) = 0;
    // Whether a wanted entry that the listing calls a regular file needs a look of its own; without one it
    // is handed over with its type alone (no identity, size or times). For a visitor that needs no more of
    // some files than their names.
    virtual bool looks_at(std::string_view) { return true; }
    // Every wanted entry that is not a folder (links followed): files, links to nowhere, pipes, devices.
    virtual Result<void> file(WalkedFile const& file) = 0;
};

// Walks every folder under `root` depth first, each in the order the file system lists it. Links are
// followed, but each real folder is entered once however many links lead to it, so a link back up the tree
// ends and a fan of links costs no more than the folders. A link whose target lies outside the real folder
// `boundary` is skipped, never shown to the visitor: a received folder must not lead the walk out of it. A
// link to nowhere is a file of its own. A folder with nothing there answers nothing; a failure names the
// folder or entry it met as "system text: path".
Result<void> walk_tree(std::string const& root, WalkVisitor& visitor, std::filesystem::path const& boundary);

// A path and a name joined the way `std::filesystem::path` joins them: one separator between (the system's
// own, "\\" on Windows), none added after a path that already ends in one or, on Windows, after a drive name.
std::string joined_path(std::string_view folder, std::string_view name);
// The same, appended to `out`.
void append_joined_path(std::string& out, std::string_view folder, std::string_view name);

} // namespace vorrel::platform
