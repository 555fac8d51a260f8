#include "platform/walk.hpp"

#include "platform/fs.hpp"
#include "platform/wide.hpp"

#include <cerrno>
#include <utility>
#include <windows.h>

namespace vorrel::platform {

// The Win32 calls take no folder handle to name an entry relative to, so entries are reached by their joined
// path. The listing is a find handle, which fetches entries in large batches.
struct Folder::Handle {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    // The first entry comes with the opening call and waits here for the first `next`.
    bool first_pending = false;
    // The current entry's name in UTF-8, handed out by `next`.
    std::string name;
    ~Handle() {
        if (search != INVALID_HANDLE_VALUE)
            ::FindClose(search);
    }
};

namespace {

EntryType listed_type(WIN32_FIND_DATAW const& found) {
    DWORD const attributes = found.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Only symbolic links and junctions name another entry; other reparse points (cloud placeholders,
        // deduplicated files) stand for themselves, and a look tells what they are.
        if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
            return EntryType::Link;
        return EntryType::Unknown;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryType::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryType::Other;
    return EntryType::File;
}

EntryStatus entry_status(FileStatus const& status) {
    EntryType type = EntryType::Other;
    switch (status.kind) {
    case FileKind::Regular:
        type = EntryType::File;
        break;
    case FileKind::Folder:
        type = EntryType::Folder;
        break;
    case FileKind::Link:
        type = EntryType::Link;
        break;
    case FileKind::Other:
        break;
    }
    // The volume serial number and file index tell folders apart as device and inode do elsewhere, which is
    // what keeps a walk from entering one folder twice.
    return EntryStatus{
        .type = type,
        .device = status.identity.volume,
        .inode = status.identity.index,
        .modified_seconds =
            status.modified_seconds < 0 ? 0 : static_cast<std::uint64_t>(status.modified_seconds),
        .size = status.size,
        .modified_nanoseconds = status.modified_nanoseconds,
    };
}

} // namespace

Folder::Folder(std::unique_ptr<Handle> handle, std::string path)
    : m_handle(std::move(handle)), m_path(std::move(path)) {}
Folder::~Folder() = default;
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;

Result<Folder> Folder::open(std::string path) {
    // An empty path would list the current folder; opening "" names nothing elsewhere.
    if (path.empty())
        return Error{errno_text(ENOENT)};
    std::wstring pattern = path_from_utf8(path).native();
    if (!pattern.ends_with(L'\\') && !pattern.ends_with(L'/') && !(pattern.size() == 2 && pattern[1] == L':'))
        pattern.push_back(L'\\');
    pattern.push_back(L'*');
    auto handle = std::make_unique<Handle>();
    // The basic information leaves out the short 8.3 names, which are never used and cost a look each.
    handle->search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &handle->found,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle->search != INVALID_HANDLE_VALUE) {
        handle->first_pending = true;
    } else {
        DWORD const error = ::GetLastError();
        auto const status = file_status(path_from_utf8(path), Links::Follow);
        // Something other than a folder fails as opening one does elsewhere, whatever name the system gives
        // the failure. A folder with no entries at all (only a drive's root can be one) answers "not found":
        // an empty listing, not a failure.
        if (status && status->kind != FileKind::Folder)
            return Error{errno_text(ENOTDIR)};
        if (!status || error != ERROR_FILE_NOT_FOUND)
            return Error{windows_error_text(error)};
    }
    return Folder(std::move(handle), std::move(path));
}

Result<bool> Folder::next(std::string_view& name, EntryType& listed) {
    Handle& handle = *m_handle;
    while (true) {
        if (handle.search == INVALID_HANDLE_VALUE)
            return false;
        if (handle.first_pending) {
            handle.first_pending = false;
        } else if (!::FindNextFileW(handle.search, &handle.found)) {
            DWORD const error = ::GetLastError();
            if (error != ERROR_NO_MORE_FILES)
                return Error{windows_error_text(error)};
            ::FindClose(handle.search);
            handle.search = INVALID_HANDLE_VALUE;
            return false;
        }
        std::wstring_view const found = handle.found.cFileName;
        if (found == L"." || found == L"..")
            continue;
        handle.name = narrow(found);
        name = handle.name;
        listed = listed_type(handle.found);
        return true;
    }
}

Result<EntryStatus> Folder::status(char const* name) const {
    auto const path = path_from_utf8(joined_path(m_path, name));
    auto status = file_status(path, Links::Follow);
    if (!status)
        status = file_status(path, Links::Keep);
    if (!status)
        return Error{status.error()};
    return entry_status(*status);
}

Result<Folder> Folder::open_folder(char const* name) const {
    return Folder::open(joined_path(m_path, name));
}

Result<std::string> Folder::read_file(char const* name, std::size_t limit) const {
    return platform::read_file(path_from_utf8(joined_path(m_path, name)), limit);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           Look) const {
    buffer = TRY(read_file(name, limit));
    return std::string_view(buffer);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           EntryStatus& looked) const {
    auto status = this->status(name);
    looked = status ? *status : EntryStatus{};
    return read_file(name, limit, buffer, Look::First);
}

} // namespace vorrel::platform
