/*
 * Implements `Folder` on POSIX over a folder descriptor. `open` and `open_folder` get descriptors
 * with `open` and `openat`. `next` reads raw `getdents64` records into the handle's buffer and
 * hands out names that point into it, so a name stays valid only until the buffer is refilled.
 * `status` and the `read_file` overloads name entries relative to the descriptor, and `status_of`
 * turns their `stat` records into an `EntryStatus`.
 */
#include "platform/walk.hpp"

#include "platform/descriptor.posix.hpp"
#include "platform/fs.hpp"
#include "platform/read.posix.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorrel::platform {

// The folder's descriptor and the listing read from it straight with `getdents64`: the C library's
// directory streams look at the folder and ask its flags on every open, two system calls of the six a
// small folder costs, and a check of thousands of media folders is mostly such calls.
struct Folder::Handle {
    Descriptor fd;
    // Made on the first `next`, so a folder opened only to reach its entries allocates no listing.
    std::unique_ptr<char[]> buffer;
    // Bytes the last `getdents64` call filled, and the offset of the next record within them.
    std::size_t filled = 0;
    std::size_t at = 0;
    // Set once a read returns nothing, so later calls answer false without another system call.
    bool ended = false;
    explicit Handle(int opened) : fd(opened) {}
};

namespace {

// Room for the entries of a typical folder in one call, as the C library's streams read.
constexpr std::size_t listing_buffer_size = 32 * 1024;

// `DT_UNKNOWN` comes from file systems that do not fill the type; pipes, sockets and devices
// become Other.
EntryType listed_type(unsigned char d_type) {
    switch (d_type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Folder;
    case DT_LNK:
        return EntryType::Link;
    case DT_UNKNOWN:
        return EntryType::Unknown;
    default:
        return EntryType::Other;
    }
}

EntryStatus status_of(struct stat const& info) {
    EntryType type = EntryType::Other;
    if (S_ISREG(info.st_mode))
        type = EntryType::File;
    else if (S_ISDIR(info.st_mode))
        type = EntryType::Folder;
    else if (S_ISLNK(info.st_mode))
        type = EntryType::Link;
    // A time before 1970 leaves `modified_seconds` at 0 while the nanoseconds keep their sign: a
    // `tv_sec` of -1 and `tv_nsec` of 500000000 give -500000000.
    return EntryStatus{
        .type = type,
        .device = static_cast<std::uint64_t>(info.st_dev),
        .inode = static_cast<std::uint64_t>(info.st_ino),
        .modified_seconds = info.st_mtim.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(info.st_mtim.tv_sec),
        .size = static_cast<std::uint64_t>(info.st_size),
        .modified_nanoseconds =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
    };
}

} // namespace

Folder::Folder(std::unique_ptr<Handle> handle, std::string path)
    : m_handle(std::move(handle)), m_path(std::move(path)) {}
Folder::~Folder() = default;
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;

Result<Folder> Folder::open(std::string path) {
    // `O_DIRECTORY` makes anything but a folder fail with the system's own error.
    int const opened = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return Error{errno_text(errno)};
    return Folder(std::make_unique<Handle>(opened), std::move(path));
}

Result<bool> Folder::next(std::string_view& name, EntryType& listed) {
    Handle& listing = *m_handle;
    while (true) {
        // Refill only when every record read so far has been handed out.
        if (listing.at >= listing.filled) {
            if (listing.ended)
                return false;
            if (!listing.buffer)
                listing.buffer = std::make_unique_for_overwrite<char[]>(listing_buffer_size);
            ssize_t const read = ::getdents64(listing.fd.get(), listing.buffer.get(), listing_buffer_size);
            if (read < 0)
                return Error{errno_text(errno)};
            listing.filled = static_cast<std::size_t>(read);
            listing.at = 0;
            if (read == 0) {
                listing.ended = true;
                return false;
            }
        }
        // Records lie back to back, each `d_reclen` bytes long; `d_name` ends in a NUL character,
        // which the name-taking calls need.
        auto const* entry = reinterpret_cast<dirent64 const*>(listing.buffer.get() + listing.at);
        listing.at += entry->d_reclen;
        std::string_view const found = entry->d_name;
        if (found == "." || found == "..")
            continue;
        name = found;
        listed = listed_type(entry->d_type);
        return true;
    }
}

Result<EntryStatus> Folder::status(char const* name) const {
    int const fd = m_handle->fd.get();
    struct stat info {};
    // A link to nowhere fails the first look and is then looked at itself, so its type is Link;
    // the error is the errno left by the second call.
    if (::fstatat(fd, name, &info, 0) == 0 || ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return status_of(info);
    return Error{errno_text(errno)};
}

Result<Folder> Folder::open_folder(char const* name) const {
    int const opened = ::openat(m_handle->fd.get(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return Error{errno_text(errno)};
    // The child's path is its parent's joined with the name, for error texts.
    return Folder(std::make_unique<Handle>(opened), joined_path(m_path, name));
}

Result<std::string> Folder::read_file(char const* name, std::size_t limit) const {
    return read_opened_file(::openat(m_handle->fd.get(), name, read_flags), limit);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           Look look) const {
    return read_opened_file(::openat(m_handle->fd.get(), name, read_flags), limit, buffer,
                            look == Look::Skip);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           EntryStatus& looked) const {
    struct stat info {};
    auto read = read_opened_file(::openat(m_handle->fd.get(), name, read_flags), limit, buffer, info);
    // `info` starts zeroed, so a mode still 0 means no look was taken and the type stays Unknown.
    looked = info.st_mode != 0 ? status_of(info) : EntryStatus{};
    return read;
}

} // namespace vorrel::platform
