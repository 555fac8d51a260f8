// The floor of the context pack benchmark: the file-system work no pack of a vorrel can skip. It reads every
// session document whole and walks the media folder (listing each folder and examining each entry), with
// plain POSIX calls and nothing else, and prints how much it saw so none of the work can be left out.
// Options narrow it to the sessions or the media, or add reading each media metadata file, for the
// reference lines of the other benchmarks.

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Totals {
    unsigned long long documents = 0;
    unsigned long long bytes = 0;
    unsigned long long media_entries = 0;
    unsigned long long newest = 0;
};

constexpr char const metadata_suffix[] = ".vorrel-media.json";

bool is_metadata_name(char const* name) {
    std::size_t const length = std::strlen(name);
    std::size_t const suffix = sizeof metadata_suffix - 1;
    return length >= suffix && std::strcmp(name + length - suffix, metadata_suffix) == 0;
}

void read_whole(std::string const& path, Totals& totals) {
    static char buffer[1 << 16];
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        totals.bytes += static_cast<unsigned long long>(n);
    ::close(fd);
}

void read_sessions(std::string const& folder, Totals& totals) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (dirent* entry = ::readdir(listing)) {
        std::size_t const length = std::strlen(entry->d_name);
        if (length < 4 || std::strcmp(entry->d_name + length - 3, ".md") != 0)
            continue;
        read_whole(folder + "/" + entry->d_name, totals);
        ++totals.documents;
    }
    ::closedir(listing);
}

void walk_media(std::string const& folder, bool read_metadata, Totals& totals) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        std::string const path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            walk_media(path, read_metadata, totals);
            continue;
        }
        if (read_metadata && is_metadata_name(entry->d_name)) {
            read_whole(path, totals);
            continue;
        }
        ++totals.media_entries;
        if (static_cast<unsigned long long>(info.st_mtim.tv_sec) > totals.newest)
            totals.newest = static_cast<unsigned long long>(info.st_mtim.tv_sec);
    }
    ::closedir(listing);
}

} // namespace

int main(int argc, char** argv) {
    bool sessions = true;
    bool media = true;
    bool metadata = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sessions-only") == 0)
            media = false;
        else if (std::strcmp(argv[i], "--media-only") == 0)
            sessions = false;
        else if (std::strcmp(argv[i], "--read-metadata") == 0)
            metadata = true;
        else
            argc = 0;
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: vorrel-bench-pack-floor VORREL [--sessions-only | --media-only] [--read-metadata]\n");
        return 2;
    }
    std::string const vorrel = argv[1];
    Totals totals;
    if (sessions)
        read_sessions(vorrel + "/sessions", totals);
    if (media)
        walk_media(vorrel + "/media", metadata, totals);
    std::printf("%llu documents, %llu bytes, %llu media entries, newest %llu\n", totals.documents,
                totals.bytes, totals.media_entries, totals.newest);
    return 0;
}
