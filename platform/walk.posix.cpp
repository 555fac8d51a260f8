#include "platform/walk.hpp"

#include "platform/fs.hpp"
#include "platform/read.posix.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorrel::platform {

struct Folder::Handle {
    DIR* listing = nullptr;
    ~Handle() {
        if (listing)
            ::closedir(listing);
    }
};

namespace {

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
    DIR* listing = ::opendir(path.c_str());
    if (!listing)
        return Error{errno_text(errno)};
    auto handle = std::make_unique<Handle>();
    handle->listing = listing;
    return Folder(std::move(handle), std::move(path));
}

Result<bool> Folder::next(std::string_view& name, EntryType& listed) {
    while (true) {
        errno = 0;
        dirent const* entry = ::readdir(m_handle->listing);
        if (!entry) {
            if (errno != 0)
                return Error{errno_text(errno)};
            return false;
        }
        std::string_view const found = entry->d_name;
        if (found == "." || found == "..")
            continue;
        name = found;
        listed = listed_type(entry->d_type);
        return true;
    }
}

Result<EntryStatus> Folder::status(char const* name) const {
    int const fd = ::dirfd(m_handle->listing);
    struct stat info {};
    if (::fstatat(fd, name, &info, 0) == 0 || ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return status_of(info);
    return Error{errno_text(errno)};
}

Result<Folder> Folder::open_folder(char const* name) const {
    int const opened = ::openat(::dirfd(m_handle->listing), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return Error{errno_text(errno)};
    DIR* listing = ::fdopendir(opened);
    if (!listing) {
        int const error_number = errno;
        ::close(opened);
        return Error{errno_text(error_number)};
    }
    auto handle = std::make_unique<Handle>();
    handle->listing = listing;
    return Folder(std::move(handle), joined_path(m_path, name));
}

Result<std::string> Folder::read_file(char const* name, std::size_t limit) const {
    return read_opened_file(::openat(::dirfd(m_handle->listing), name, read_flags), limit);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           Look look) const {
    return read_opened_file(::openat(::dirfd(m_handle->listing), name, read_flags), limit, buffer,
                            look == Look::Skip);
}

Result<std::string_view> Folder::read_file(char const* name, std::size_t limit, std::string& buffer,
                                           EntryStatus& looked) const {
    struct stat info {};
    auto read = read_opened_file(::openat(::dirfd(m_handle->listing), name, read_flags), limit, buffer, info);
    looked = info.st_mode != 0 ? status_of(info) : EntryStatus{};
    return read;
}

} // namespace vorrel::platform
