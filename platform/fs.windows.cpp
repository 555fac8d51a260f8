#include "platform/fs.hpp"
#include "platform/fs_detail.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"
#include "platform/wide.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <windows.h>

#include <cstdint>
#include <fcntl.h>
#include <io.h>

namespace vorrel::platform {

namespace fs = std::filesystem;

std::string system_error_text(std::error_code const& error) {
    if (error.category() == std::system_category())
        return windows_error_text(static_cast<unsigned long>(error.value()));
    return error.message();
}

std::string errno_text(int error_number) {
    return std::generic_category().message(error_number);
}

fs::path path_from_utf8(std::string_view text) {
    return fs::path(widen(text));
}

std::string utf8_of(fs::path const& path) {
    return narrow(path.native());
}

namespace {

class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    Handle(Handle const&) = delete;
    Handle& operator=(Handle const&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    // Closing reports its failure: for a written file it is the last chance to hear of one.
    bool close() {
        if (!valid())
            return true;
        bool const closed = ::CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

  private:
    HANDLE m_handle;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens a file or a folder (folders need the backup-semantics flag) for looking at, not for reading.
HANDLE open_entry(fs::path const& path, DWORD access, Links links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::Keep)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return ::CreateFileW(path.c_str(), access, share_all, nullptr, OPEN_EXISTING, flags, nullptr);
}

struct PlainFile {
    Handle handle;
    BY_HANDLE_FILE_INFORMATION info{};
};

// Opens a file to read it whole. A folder fails as reading one does elsewhere; a device or a pipe is
// refused, since it might never end or never be whole.
Result<PlainFile> open_plain_file(fs::path const& path) {
    PlainFile out{Handle{::CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)}};
    if (!out.handle.valid() || !::GetFileInformationByHandle(out.handle.get(), &out.info))
        return Error{last_error_text()};
    if (out.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Error{errno_text(EISDIR)};
    if (::GetFileType(out.handle.get()) != FILE_TYPE_DISK)
        return Error{errno_text(EINVAL)};
    return out;
}

bool is_absent(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

std::int64_t unix_seconds(FILETIME const& time) {
    // FILETIME counts 100-nanosecond steps from 1601; whole seconds, rounded down, like st_mtim.tv_sec.
    std::int64_t const ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    std::int64_t const since_1970 = ticks - 116444736000000000LL;
    std::int64_t seconds = since_1970 / 10000000;
    if (since_1970 % 10000000 < 0)
        --seconds;
    return seconds;
}

// FILETIME's 100-nanosecond steps from 1601, as nanoseconds from the Unix epoch.
std::int64_t unix_nanoseconds(FILETIME const& time) {
    std::int64_t const ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - 116444736000000000LL) * 100;
}

std::optional<FileStatus> status_of(fs::path const& path, Links links, DWORD& error) {
    Handle entry{open_entry(path, FILE_READ_ATTRIBUTES, links)};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.valid() || !::GetFileInformationByHandle(entry.get(), &info)) {
        error = ::GetLastError();
        return std::nullopt;
    }
    FileStatus status;
    if (links == Links::Keep && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        status.kind = FileKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        status.kind = FileKind::Folder;
    else if (::GetFileType(entry.get()) == FILE_TYPE_DISK)
        status.kind = FileKind::Regular;
    status.modified_seconds = unix_seconds(info.ftLastWriteTime);
    status.modified_nanoseconds = unix_nanoseconds(info.ftLastWriteTime);
    status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.identity = {info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return status;
}

Result<void> write_all(HANDLE file, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD done = 0;
        if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr))
            return Error{last_error_text()};
        written += done;
    }
    return {};
}

// A temporary file this old belongs to a write that was killed, never to one still running.
constexpr std::int64_t stale_temporary_seconds = 3600;

void remove_stale_temporaries(fs::path const& folder) {
    WIN32_FIND_DATAW found{};
    fs::path const pattern = (folder.empty() ? fs::path(L".") : folder) / L".vorrel-*.tmp";
    HANDLE const search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now_time{};
    ::GetSystemTimeAsFileTime(&now_time);
    std::int64_t const now = unix_seconds(now_time);
    do {
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            is_writer_temporary(narrow(found.cFileName)) &&
            now - unix_seconds(found.ftLastWriteTime) > stale_temporary_seconds)
            ::DeleteFileW((folder / found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A new file under a fresh temporary name in `folder`, for writing.
HANDLE create_temporary(fs::path const& folder, fs::path& temporary) {
    temporary = folder / temporary_name();
    return ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// A name longer than the volume takes is refused before anything is written: Windows itself would answer
// only at the final move, and Wine then says "File not found.", which sends the user looking for the wrong
// thing. The text is the system's own for that error.
std::optional<std::string> name_too_long(fs::path const& target) {
    if (target.filename().native().size() > longest_file_name(target.parent_path()))
        return windows_error_text(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
}

// Gives a finished temporary file its final name. Windows has no link to fail on a taken name, so the move
// is asked not to replace anything; it fails then, and the temporary name goes either way.
Result<CreateOutcome> move_in_place(fs::path const& temporary, fs::path const& target) {
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DWORD const error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return CreateOutcome::AlreadyExists;
        return Error{windows_error_text(error)};
    }
    remove_stale_temporaries(target.parent_path());
    return CreateOutcome::Created;
}

Result<fs::path> handle_final_path(HANDLE entry, DWORD& error) {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        DWORD const length = ::GetFinalPathNameByHandleW(
            entry, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            error = ::GetLastError();
            return Error{windows_error_text(error)};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length + 1);
    }
    // The extended-length prefix is dropped: the paths the program shows and stores are the ones the user
    // knows, and they compare with the workspace root built from the profile folder.
    std::wstring_view result = buffer;
    if (result.starts_with(L"\\\\?\\UNC\\"))
        return fs::path(L"\\\\" + std::wstring(result.substr(8)));
    if (result.starts_with(L"\\\\?\\"))
        result.remove_prefix(4);
    return fs::path(result);
}

Result<fs::path> final_path(fs::path const& path, DWORD& error) {
    Handle entry{open_entry(path, 0, Links::Follow)};
    if (!entry.valid()) {
        error = ::GetLastError();
        return Error{windows_error_text(error)};
    }
    return handle_final_path(entry.get(), error);
}

} // namespace

Result<FileStatus> file_status(fs::path const& path, Links links) {
    DWORD error = 0;
    if (auto status = status_of(path, links, error))
        return *status;
    return Error{windows_error_text(error)};
}

std::size_t longest_file_name(fs::path const& folder) {
    wchar_t volume[MAX_PATH + 1];
    DWORD longest = 0;
    fs::path const absolute = folder.empty() ? fs::current_path() : folder;
    if (::GetVolumePathNameW(absolute.c_str(), volume, MAX_PATH + 1) &&
        ::GetVolumeInformationW(volume, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) && longest > 0)
        return longest;
    return 255;
}

Result<void> write_file_atomic(fs::path const& given_target, std::string_view bytes) {
    fs::path target = given_target;
    DWORD error = 0;
    if (auto entry = status_of(target, Links::Keep, error)) {
        // Replacing a link would replace the link; the user made it to keep the file elsewhere, so the file
        // it names is the one written.
        if (entry->kind == FileKind::Link) {
            DWORD ignored = 0;
            auto resolved = final_path(target, ignored);
            if (!resolved)
                return Error{"Not a regular file: " + text::shown_path(utf8_of(given_target))};
            target = *resolved;
            entry = status_of(target, Links::Follow, error);
            if (!entry)
                return Error{windows_error_text(error)};
        }
        // Writing onto a folder must fail the way a plain open would; anything else but a plain file would be
        // replaced by one, which is never what its owner wants.
        if (entry->kind == FileKind::Folder)
            return Error{errno_text(EISDIR)};
        if (entry->kind != FileKind::Regular)
            return Error{"Not a regular file: " + text::shown_path(utf8_of(given_target))};
    } else if (!is_absent(error)) {
        return Error{windows_error_text(error)};
    }

    if (auto const too_long = name_too_long(target))
        return Error{*too_long};
    fs::path const folder = target.parent_path();
    fs::path temporary;
    Handle file{create_temporary(folder, temporary)};
    if (!file.valid())
        return Error{last_error_text()};
    auto fail = [&](std::string text) -> Result<void> {
        file.close();
        ::DeleteFileW(temporary.c_str());
        return Error{std::move(text)};
    };
    if (auto written = write_all(file.get(), bytes); !written)
        return fail(written.error());
    if (!::FlushFileBuffers(file.get()))
        return fail(last_error_text());
    if (!file.close())
        return fail(last_error_text());
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(last_error_text());
    remove_stale_temporaries(folder);
    return {};
}

Result<CreateOutcome> create_file_exclusive(fs::path const& target, std::string_view bytes) {
    // The content goes to a temporary file first and is then moved under the final name, refusing to replace
    // anything; so the document is never seen half-written and never replaces another.
    if (auto const too_long = name_too_long(target))
        return Error{*too_long};
    fs::path temporary;
    Handle file{create_temporary(target.parent_path(), temporary)};
    if (!file.valid())
        return Error{last_error_text()};
    std::string failure;
    if (auto written = write_all(file.get(), bytes); !written)
        failure = written.error();
    else if (!::FlushFileBuffers(file.get()))
        failure = last_error_text();
    if (!file.close() && failure.empty())
        failure = last_error_text();
    if (!failure.empty()) {
        ::DeleteFileW(temporary.c_str());
        return Error{failure};
    }
    return move_in_place(temporary, target);
}

Result<CreateOutcome> copy_file_exclusive(fs::path const& source, fs::path const& target) {
    auto [in, info] = TRY(open_plain_file(source));

    // As for a new document: the copy is completed under a temporary name and then moved under its own,
    // so it is never seen half-copied and never replaces what is already there.
    if (auto const too_long = name_too_long(target))
        return Error{*too_long};
    fs::path temporary;
    Handle out{create_temporary(target.parent_path(), temporary)};
    if (!out.valid())
        return Error{last_error_text()};
    auto fail = [&](std::string text) -> Result<CreateOutcome> {
        out.close();
        ::DeleteFileW(temporary.c_str());
        return Error{std::move(text)};
    };
    std::string buffer(65536, '\0');
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return fail(last_error_text());
        if (got == 0)
            break;
        if (auto written = write_all(out.get(), std::string_view(buffer.data(), got)); !written)
            return fail(written.error());
    }
    if (!::SetFileTime(out.get(), nullptr, &info.ftLastAccessTime, &info.ftLastWriteTime) ||
        !::FlushFileBuffers(out.get()))
        return fail(last_error_text());
    in.close();
    if (!out.close())
        return fail(last_error_text());
    return move_in_place(temporary, target);
}

bool can_examine(fs::path const& path) {
    DWORD ignored = 0;
    return status_of(path, Links::Follow, ignored).has_value();
}

namespace {

Result<std::string> read_plain_file(Handle const& file, BY_HANDLE_FILE_INFORMATION const& info,
                                    std::size_t limit) {
    std::uint64_t const size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > limit)
        return Error{too_large_text()};
    std::string out;
    // Memory running out is an answer like any other failure, never the end of the program.
    try {
        out.reserve(static_cast<std::size_t>(size));
        char buffer[65536];
        while (true) {
            DWORD got = 0;
            if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
                return Error{last_error_text()};
            if (got == 0)
                break;
            // A file that grows while it is read is held to the same bound.
            if (out.size() + got > limit)
                return Error{too_large_text()};
            out.append(buffer, got);
        }
    } catch (std::bad_alloc const&) {
        return Error{errno_text(ENOMEM)};
    }
    return out;
}

// The folder holding `real_target`, held open so it can be neither renamed nor removed while it is used,
// when its final path is still the one the check found; a link swapped in on the way leads elsewhere.
Result<Handle> hold_parent(fs::path const& real_root, fs::path const& real_target) {
    fs::path const folder = real_target.parent_path();
    auto const changed = [&] {
        return Error{std::string(changed_on_the_way_text) + text::shown_path(utf8_of(folder))};
    };
    if (!real_target.has_filename() || (folder != real_root && !lies_inside(real_root, folder)))
        return changed();
    Handle held{::CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (!held.valid())
        return Error{last_error_text()};
    DWORD error = 0;
    auto const final = handle_final_path(held.get(), error);
    if (!final)
        return Error{final.error()};
    if (*final != folder)
        return changed();
    return held;
}

} // namespace

Result<std::string> read_file(fs::path const& path, std::size_t limit) {
    auto [file, info] = TRY(open_plain_file(path));
    return read_plain_file(file, info, limit);
}

Result<std::string> read_file_beneath(fs::path const& real_root, fs::path const& real_target,
                                      std::size_t limit) {
    Handle const folder = TRY(hold_parent(real_root, real_target));
    auto [file, info] = TRY(open_plain_file(real_target));
    DWORD error = 0;
    auto const final = handle_final_path(file.get(), error);
    if (!final)
        return Error{final.error()};
    if (*final != real_target)
        return Error{std::string(changed_on_the_way_text) + text::shown_path(utf8_of(real_target))};
    return read_plain_file(file, info, limit);
}

Result<int> open_file_beneath(fs::path const& real_root, fs::path const& real_target) {
    Handle const folder = TRY(hold_parent(real_root, real_target));
    auto [file, info] = TRY(open_plain_file(real_target));
    DWORD error = 0;
    auto const final = handle_final_path(file.get(), error);
    if (!final)
        return Error{final.error()};
    if (*final != real_target)
        return Error{std::string(changed_on_the_way_text) + text::shown_path(utf8_of(real_target))};
    int const fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file.get()), _O_RDONLY);
    if (fd < 0)
        return Error{errno_text(errno)};
    file.release();
    return fd;
}

Result<void> write_file_beneath(fs::path const& real_root, fs::path const& real_target,
                                std::string_view bytes) {
    Handle const folder = TRY(hold_parent(real_root, real_target));
    DWORD error = 0;
    // The check resolved any link here; one found now was put in since.
    if (auto const entry = status_of(real_target, Links::Keep, error); entry && entry->kind == FileKind::Link)
        return Error{"Not a regular file: " + text::shown_path(utf8_of(real_target))};
    return write_file_atomic(real_target, bytes);
}

Result<void> remove_file(fs::path const& path) {
    DWORD error = 0;
    auto const entry = status_of(path, Links::Keep, error);
    if (!entry)
        return is_absent(error) ? Result<void>{} : Result<void>{Error{windows_error_text(error)}};
    if (entry->kind == FileKind::Folder)
        return Error{errno_text(EISDIR)};
    bool removable = entry->kind == FileKind::Regular;
    if (entry->kind == FileKind::Link) {
        DWORD target_error = 0;
        auto const target = status_of(path, Links::Follow, target_error);
        removable = target ? target->kind == FileKind::Regular : is_absent(target_error);
    }
    if (!removable)
        return Error{"Not a regular file: " + text::shown_path(utf8_of(path))};
    if (!::DeleteFileW(path.c_str()))
        return Error{last_error_text()};
    return {};
}

Result<fs::path> canonical_path(fs::path const& path) {
    DWORD ignored = 0;
    return final_path(path, ignored);
}

std::optional<ResolvedPrefix> resolve_prefix(fs::path const& path) {
    std::vector<fs::path> remaining;
    fs::path existing = path;
    while (true) {
        bool absent = false;
        if (auto resolved = final_path_or_absent(existing, absent))
            return ResolvedPrefix{.real = std::move(*resolved),
                                  .remaining = {remaining.rbegin(), remaining.rend()}};
        if (!absent || existing == existing.root_path())
            return std::nullopt;
        // "a/b/" names b, as "a/b" does.
        if (existing.has_filename() && existing.filename() != ".")
            remaining.push_back(existing.filename());
        existing = existing.parent_path();
    }
}

// Shared with the scope rule, which must tell "nothing there" from other failures.
std::optional<fs::path> final_path_or_absent(fs::path const& path, bool& absent) {
    DWORD error = 0;
    auto result = final_path(path, error);
    absent = !result && is_absent(error);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace vorrel::platform
