#include "platform/fs.hpp"
#include "platform/descriptor.posix.hpp"
#include "platform/fs_detail.hpp"
#include "platform/read.posix.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vorrel::platform {

namespace fs = std::filesystem;

std::string system_error_text(std::error_code const& error) {
    return error.message();
}

std::string errno_text(int error_number) {
    return std::generic_category().message(error_number);
}

fs::path path_from_utf8(std::string_view text) {
    return fs::path(std::string(text));
}

std::string utf8_of(fs::path const& path) {
    return path.native();
}

Result<FileStatus> file_status(fs::path const& path, Links links) {
    struct stat info {};
    int const result = links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0)
        return Error{errno_text(errno)};
    FileStatus status;
    status.kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                  : S_ISDIR(info.st_mode) ? FileKind::Folder
                  : S_ISLNK(info.st_mode) ? FileKind::Link
                                          : FileKind::Other;
    status.modified_seconds = info.st_mtim.tv_sec;
    status.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modified_nanoseconds =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return status;
}

namespace {

Result<void> write_all(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t const n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error{errno_text(errno)};
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

// A temporary file this old belongs to a write that was killed, never to one still running.
constexpr time_t stale_temporary_seconds = 3600;

// Takes over `folder_fd`, an open folder.
void remove_stale_temporaries_at(int folder_fd) {
    DIR* listing = ::fdopendir(folder_fd);
    if (!listing) {
        ::close(folder_fd);
        return;
    }
    time_t const now = ::time(nullptr);
    int const fd = ::dirfd(listing);
    while (dirent const* entry = ::readdir(listing)) {
        if (!is_writer_temporary(entry->d_name))
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtim.tv_sec > stale_temporary_seconds)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

void remove_stale_temporaries(fs::path const& folder) {
    int const fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        remove_stale_temporaries_at(fd);
}

void sync_folder(fs::path const& folder) {
    int const fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives a finished temporary file its final name, which fails when the name is taken, and drops the
// temporary name either way.
Result<CreateOutcome> link_in_place(fs::path const& temporary, fs::path const& target) {
    int const linked = ::link(temporary.c_str(), target.c_str());
    int const error_number = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        if (error_number == EEXIST)
            return CreateOutcome::AlreadyExists;
        return Error{errno_text(error_number)};
    }
    sync_folder(target.parent_path());
    remove_stale_temporaries(target.parent_path());
    return CreateOutcome::Created;
}

} // namespace

std::size_t longest_file_name(fs::path const& folder) {
    fs::path existing = folder;
    while (true) {
        long const limit = ::pathconf(existing.empty() ? "." : existing.c_str(), _PC_NAME_MAX);
        if (limit > 0)
            return static_cast<std::size_t>(limit);
        if (existing.empty() || existing == existing.root_path() || !existing.has_relative_path())
            return NAME_MAX;
        existing = existing.parent_path();
    }
}

Result<void> write_file_atomic(fs::path const& given_target, std::string_view bytes) {
    fs::path target = given_target;
    mode_t mode = 0644;
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) == 0) {
        // Renaming over a link would replace the link; the user made it to keep the file elsewhere, so the
        // file it names is the one written.
        if (S_ISLNK(entry.st_mode)) {
            char* resolved = ::realpath(target.c_str(), nullptr);
            if (!resolved)
                return Error{"Not a regular file: " + text::shown_path(given_target.native())};
            target = resolved;
            std::free(resolved);
        }
        struct stat existing {};
        if (::stat(target.c_str(), &existing) != 0)
            return Error{errno_text(errno)};
        // Writing onto a folder must fail the way a plain open would; a device or a pipe would be replaced
        // by a plain file, which is never what its owner wants.
        if (S_ISDIR(existing.st_mode))
            return Error{errno_text(EISDIR)};
        if (!S_ISREG(existing.st_mode))
            return Error{"Not a regular file: " + text::shown_path(given_target.native())};
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Error{errno_text(errno)};
    }

    fs::path const folder = target.parent_path();
    fs::path const temporary = folder / temporary_name();
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Error{errno_text(errno)};

    auto fail = [&](int error_number) -> Result<void> {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    };
    if (auto written = write_all(fd, bytes); !written) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return written;
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    }
    sync_folder(folder);
    remove_stale_temporaries(folder);
    return {};
}

Result<CreateOutcome> create_file_exclusive(fs::path const& target, std::string_view bytes) {
    // The content goes to a temporary file first and is then linked under the final name, which fails
    // when the name is taken; so the document is never seen half-written and never replaces another.
    fs::path const folder = target.parent_path();
    fs::path const temporary = folder / temporary_name();
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error{errno_text(errno)};
    if (auto written = write_all(fd, bytes); !written) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Error{written.error()};
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    }
    return link_in_place(temporary, target);
}

Result<CreateOutcome> copy_file_exclusive(fs::path const& source, fs::path const& target) {
    // Not blocking on open keeps a named pipe from holding the program until some writer comes.
    int const in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return Error{errno_text(errno)};
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        int const error_number = errno;
        ::close(in);
        return Error{errno_text(error_number)};
    }
    // Only regular files are copied: a device such as /dev/zero would never end, a pipe never be whole.
    if (!S_ISREG(info.st_mode)) {
        ::close(in);
        return Error{errno_text(S_ISDIR(info.st_mode) ? EISDIR : EINVAL)};
    }

    // As for a new document: the copy is completed under a temporary name and then linked under its own,
    // so it is never seen half-copied and never replaces what is already there.
    fs::path const temporary = target.parent_path() / temporary_name();
    int const out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        int const error_number = errno;
        ::close(in);
        return Error{errno_text(error_number)};
    }
    auto fail = [&](int error_number) -> Result<CreateOutcome> {
        ::close(in);
        ::close(out);
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    };
    char buffer[65536];
    while (true) {
        ssize_t const n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (n == 0)
            break;
        if (auto written = write_all(out, std::string_view(buffer, static_cast<std::size_t>(n))); !written) {
            ::close(in);
            ::close(out);
            ::unlink(temporary.c_str());
            return Error{written.error()};
        }
    }
    timespec const times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out, times) != 0 || ::fsync(out) != 0)
        return fail(errno);
    ::close(in);
    if (::close(out) != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return Error{errno_text(error_number)};
    }
    return link_in_place(temporary, target);
}

bool can_examine(fs::path const& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<std::string> read_file(fs::path const& path, std::size_t limit) {
    return read_opened_file(::open(path.c_str(), read_flags, 0), limit);
}

namespace {

Result<std::string_view> read_opened(int fd, std::size_t limit, std::string& buffer, bool skip_look,
                                     struct stat* looked) {
    if (fd < 0)
        return Error{errno_text(errno)};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    std::size_t expected = 0;
    bool sized = false;
    if (!skip_look) {
        struct stat info {};
        bool const seen = ::fstat(fd, &info) == 0;
        if (seen && looked)
            *looked = info;
        if (seen && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
            return Error{errno_text(EINVAL)};
        if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
            return Error{too_large_text()};
        if (S_ISREG(info.st_mode)) {
            expected = static_cast<std::size_t>(info.st_size);
            sized = true;
        }
    }
    // Memory running out is an answer like any other failure, never the end of the program.
    try {
        // One byte beyond the expected size, so the read that meets the end needs no room of its own.
        if (buffer.size() < expected + 1)
            buffer.resize(std::max<std::size_t>(expected + 1, skip_look ? 16384 : 0));
        std::size_t used = 0;
        while (true) {
            if (used == buffer.size())
                buffer.resize(buffer.size() * 2);
            std::size_t const asked = buffer.size() - used;
            ssize_t const n = ::read(fd, buffer.data() + used, asked);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return Error{errno_text(errno)};
            }
            if (n == 0)
                return std::string_view(buffer.data(), used);
            used += static_cast<std::size_t>(n);
            // A file that grows while it is read is held to the same bound.
            if (used > limit)
                return Error{too_large_text()};
            // A regular file that gave the size its look found, short of what was asked, is at its end: the
            // read that would answer nothing is left out, one system call of every file read.
            if (sized && used == expected && static_cast<std::size_t>(n) < asked)
                return std::string_view(buffer.data(), used);
        }
    } catch (std::bad_alloc const&) {
        return Error{errno_text(ENOMEM)};
    }
}

} // namespace

Result<std::string_view> read_opened_file(int fd, std::size_t limit, std::string& buffer, bool skip_look) {
    return read_opened(fd, limit, buffer, skip_look, nullptr);
}

Result<std::string_view> read_opened_file(int fd, std::size_t limit, std::string& buffer,
                                          struct stat& looked) {
    looked = {};
    return read_opened(fd, limit, buffer, false, &looked);
}

Result<std::string> read_opened_file(int fd, std::size_t limit) {
    std::string out;
    auto const read = TRY(read_opened_file(fd, limit, out, false));
    out.resize(read.size());
    return out;
}

Result<void> remove_file(fs::path const& path) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return errno == ENOENT ? Result<void>{} : Result<void>{Error{errno_text(errno)}};
    bool removable = S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode);
    if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        removable = ::stat(path.c_str(), &target) != 0 ? errno == ENOENT : S_ISREG(target.st_mode);
    }
    if (!removable)
        return Error{"Not a regular file: " + text::shown_path(path.native())};
    // unlink, unlike a general remove, never takes a folder that happens to bear the name, and says so.
    if (::unlink(path.c_str()) != 0)
        return Error{errno_text(errno)};
    return {};
}

Result<fs::path> canonical_path(fs::path const& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return Error{errno_text(errno)};
    fs::path out{resolved};
    std::free(resolved);
    return out;
}

// Shared with the scope rule, which must tell "nothing there" from other failures.
namespace {

// The path the kernel keeps for an open entry: reading it costs the path's length once, where resolving a
// path by name costs a look per folder on the way for every folder on the way.
std::optional<fs::path> descriptor_path(int descriptor, fs::path const& opened) {
    std::string const link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string target(PATH_MAX, '\0');
    auto const length = ::readlink(link.c_str(), target.data(), target.size());
    if (length > 0 && static_cast<std::size_t>(length) < target.size() && target.front() == '/') {
        target.resize(static_cast<std::size_t>(length));
        // A folder removed meanwhile reads with this mark; its name, asked again, answers for itself.
        if (!target.ends_with(" (deleted)"))
            return fs::path(std::move(target));
    }
    bool absent = false;
    return final_path_or_absent(opened, absent);
}

} // namespace

std::optional<ResolvedPrefix> resolve_prefix(fs::path const& path) {
    // One step per name from the folder reached so far: each look costs that name alone, so a path of
    // thousands of folders costs no more than its length.
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return std::nullopt;
    fs::path opened = path.root_path();
    auto part = path.begin();
    if (part != path.end() && *part == opened)
        ++part;
    for (; part != path.end(); ++part) {
        if (part->empty() || *part == ".")
            continue;
        int const next = ::openat(folder, part->c_str(), O_PATH | O_CLOEXEC);
        if (next < 0) {
            int const error_number = errno;
            if (error_number == ENOENT || error_number == ENOTDIR)
                break;
            ::close(folder);
            return std::nullopt;
        }
        ::close(folder);
        folder = next;
        opened /= *part;
    }
    auto real = descriptor_path(folder, opened);
    ::close(folder);
    if (!real)
        return std::nullopt;
    ResolvedPrefix out{.real = std::move(*real), .remaining = {}};
    for (; part != path.end(); ++part)
        if (!part->empty() && *part != ".")
            out.remaining.push_back(*part);
    return out;
}

std::optional<fs::path> final_path_or_absent(fs::path const& path, bool& absent) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    absent = !resolved && (errno == ENOENT || errno == ENOTDIR);
    if (!resolved)
        return std::nullopt;
    fs::path out{resolved};
    std::free(resolved);
    return out;
}

} // namespace vorrel::platform

namespace vorrel::platform {

namespace {

// Opens the folder holding `real_target` from `real_root` down, one name at a time, never through a link.
Result<int> open_parent_beneath(fs::path const& real_root, fs::path const& real_target) {
    fs::path const folder = real_target.parent_path();
    if (!real_target.has_filename() || (folder != real_root && !lies_inside(real_root, folder)))
        return Error{std::string(changed_on_the_way_text) + text::shown_path(real_target.native())};
    int fd = ::open(real_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Error{errno_text(errno)};
    for (auto const& part : folder.lexically_relative(real_root)) {
        if (part.empty() || part == ".")
            continue;
        int const next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int const error_number = errno;
        struct stat entry {};
        bool const link = next < 0 && ::fstatat(fd, part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(entry.st_mode);
        ::close(fd);
        if (next < 0 && (link || part == ".."))
            return Error{std::string(changed_on_the_way_text) + text::shown_path(folder.native())};
        if (next < 0)
            return Error{errno_text(error_number)};
        fd = next;
    }
    return fd;
}

} // namespace

Result<std::string> read_file_beneath(fs::path const& real_root, fs::path const& real_target,
                                      std::size_t limit) {
    Descriptor const folder(TRY(open_parent_beneath(real_root, real_target)));
    return read_opened_file(::openat(folder.get(), real_target.filename().c_str(), read_flags | O_NOFOLLOW),
                            limit);
}

Result<int> open_file_beneath(fs::path const& real_root, fs::path const& real_target) {
    Descriptor const folder(TRY(open_parent_beneath(real_root, real_target)));
    int const fd = ::openat(folder.get(), real_target.filename().c_str(), read_flags | O_NOFOLLOW);
    if (fd < 0)
        return Error{errno_text(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{errno_text(EINVAL)};
    }
    // Reads of a regular file never wait; a streaming reader expects the plain blocking kind.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Result<FileSample> sample_file_beneath(fs::path const& real_root, fs::path const& real_target,
                                       std::size_t bytes) {
    Descriptor const file(TRY(open_file_beneath(real_root, real_target)));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return Error{errno_text(errno)};
    FileSample sample{.head = std::string(bytes, '\0'),
                      .executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0};
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t const n = ::read(file.get(), sample.head.data() + got, bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Error{errno_text(errno)};
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    sample.head.resize(got);
    return sample;
}

Result<void> write_file_beneath(fs::path const& real_root, fs::path const& real_target,
                                std::string_view bytes) {
    Descriptor const folder(TRY(open_parent_beneath(real_root, real_target)));
    fs::path const file_name = real_target.filename();
    char const* const name = file_name.c_str();
    mode_t mode = 0644;
    struct stat entry {};
    if (::fstatat(folder.get(), name, &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(entry.st_mode))
            return Error{errno_text(EISDIR)};
        // The check resolved any link here; one found now was put in since.
        if (!S_ISREG(entry.st_mode))
            return Error{"Not a regular file: " + text::shown_path(real_target.native())};
        mode = entry.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Error{errno_text(errno)};
    }

    std::string const temporary = temporary_name();
    int const fd =
        ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return Error{errno_text(errno)};
    auto const fail = [&](int error_number) -> Result<void> {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return Error{errno_text(error_number)};
    };
    if (auto written = write_all(fd, bytes); !written) {
        ::close(fd);
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return written;
    }
    if (::fsync(fd) != 0) {
        int const error_number = errno;
        ::close(fd);
        return fail(error_number);
    }
    if (::close(fd) != 0)
        return fail(errno);
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name) != 0)
        return fail(errno);
    ::fsync(folder.get());
    if (int const listing = ::dup(folder.get()); listing >= 0)
        remove_stale_temporaries_at(listing);
    return {};
}

} // namespace vorrel::platform
