// The file-system work no listing or pack of a vorrel can skip, with plain POSIX calls and nothing else:
// each session document read whole, the media folder walked (each folder listed, each entry examined) and,
// when asked, each media metadata file read. The floors of the benchmarks are made of these.

#pragma once

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorrel::bench {

struct Totals {
    unsigned long long documents = 0;
    unsigned long long bytes = 0;
    unsigned long long media_entries = 0;
    unsigned long long newest = 0;
};

inline constexpr char const metadata_suffix[] = ".vorrel-media.json";

inline bool is_metadata_name(char const* name) {
    std::size_t const length = std::strlen(name);
    std::size_t const suffix = sizeof metadata_suffix - 1;
    return length >= suffix && std::strcmp(name + length - suffix, metadata_suffix) == 0;
}

// Every file is opened relative to its folder's descriptor, the cheapest way to name it.
inline void read_whole(int folder, char const* name, Totals& totals) {
    static char buffer[1 << 16];
    int const fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        totals.bytes += static_cast<unsigned long long>(n);
    ::close(fd);
}

inline void read_sessions(std::string const& folder, Totals& totals) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (dirent* entry = ::readdir(listing)) {
        std::size_t const length = std::strlen(entry->d_name);
        if (length < 4 || std::strcmp(entry->d_name + length - 3, ".md") != 0)
            continue;
        read_whole(::dirfd(listing), entry->d_name, totals);
        ++totals.documents;
    }
    ::closedir(listing);
}

inline void walk_media(DIR* listing, bool read_metadata, Totals& totals) {
    int const folder = ::dirfd(listing);
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, 0) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            int const fd = ::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (DIR* inner = fd < 0 ? nullptr : ::fdopendir(fd)) {
                walk_media(inner, read_metadata, totals);
                ::closedir(inner);
            }
            continue;
        }
        if (read_metadata && is_metadata_name(entry->d_name)) {
            read_whole(folder, entry->d_name, totals);
            continue;
        }
        ++totals.media_entries;
        if (static_cast<unsigned long long>(info.st_mtim.tv_sec) > totals.newest)
            totals.newest = static_cast<unsigned long long>(info.st_mtim.tv_sec);
    }
}

} // namespace vorrel::bench
