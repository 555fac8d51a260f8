// The floor of the context pack benchmark: the file-system work no pack of a vorrel can skip. It reads every
// session document whole and walks the media folder (listing each folder and examining each entry), with
// plain POSIX calls and nothing else, and prints how much it saw so none of the work can be left out.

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

void read_sessions(std::string const& folder, Totals& totals) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    static char buffer[1 << 16];
    while (dirent* entry = ::readdir(listing)) {
        std::size_t const length = std::strlen(entry->d_name);
        if (length < 4 || std::strcmp(entry->d_name + length - 3, ".md") != 0)
            continue;
        std::string const path = folder + "/" + entry->d_name;
        int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            totals.bytes += static_cast<unsigned long long>(n);
        ::close(fd);
        ++totals.documents;
    }
    ::closedir(listing);
}

void walk_media(std::string const& folder, Totals& totals) {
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
            walk_media(path, totals);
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorrel-bench-pack-floor VORREL\n");
        return 2;
    }
    std::string const vorrel = argv[1];
    Totals totals;
    read_sessions(vorrel + "/sessions", totals);
    walk_media(vorrel + "/media", totals);
    std::printf("%llu documents, %llu bytes, %llu media entries, newest %llu\n", totals.documents,
                totals.bytes, totals.media_entries, totals.newest);
    return 0;
}
