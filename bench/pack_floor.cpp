// The floor of the context pack benchmark: the file-system work no pack of a vorrel can skip. It reads every
// session document whole and walks the media folder (listing each folder and examining each entry), with
// plain POSIX calls and nothing else, and prints how much it saw so none of the work can be left out.
// Options narrow it to the sessions or the media, add reading each media metadata file (which every listing
// of media must do for its captions), and add writing a file of a given size the way the pack's writer does
// (a temporary file in context/, flushed to disk and renamed over the target), so each benchmark has a
// floor doing the same file-system work as its subject.

#include "floor_reads.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vorrel::bench;

// The atomic writer's system calls for `size` bytes: the content is made first, as the pack's text is.
bool write_atomically(std::string const& folder, std::size_t size) {
    std::string const content(size, 'x');
    std::string const temporary = folder + "/.pack-floor.tmp";
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    for (std::size_t done = 0; done < content.size();) {
        ssize_t const n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    bool const flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed &&
           ::rename(temporary.c_str(), (folder + "/pack-floor.md").c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    bool sessions = true;
    bool media = true;
    bool metadata = false;
    long long write_bytes = -1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sessions-only") == 0)
            media = false;
        else if (std::strcmp(argv[i], "--media-only") == 0)
            sessions = false;
        else if (std::strcmp(argv[i], "--read-metadata") == 0)
            metadata = true;
        else if (std::strcmp(argv[i], "--write-bytes") == 0 && i + 1 < argc)
            write_bytes = std::atoll(argv[++i]);
        else
            argc = 0;
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: vorrel-bench-pack-floor VORREL [--sessions-only | --media-only] [--read-metadata]\n"
            "                               [--write-bytes N]\n");
        return 2;
    }
    std::string const vorrel = argv[1];
    Totals totals;
    if (sessions)
        read_sessions(vorrel + "/sessions", totals);
    if (DIR* listing = media ? ::opendir((vorrel + "/media").c_str()) : nullptr) {
        walk_media(listing, metadata, totals);
        ::closedir(listing);
    }
    if (write_bytes >= 0 && !write_atomically(vorrel + "/context", static_cast<std::size_t>(write_bytes))) {
        std::perror("vorrel-bench-pack-floor: writing");
        return 1;
    }
    std::printf("%llu documents, %llu bytes, %llu media entries, newest %llu\n", totals.documents,
                totals.bytes, totals.media_entries, totals.newest);
    return 0;
}
