/*
 * Watches folders for changes on Linux through inotify. create opens a non-blocking, close-on-exec
 * descriptor, and Inotify keeps two mirrored maps between watch numbers and folders under one
 * mutex, so folders can be added or removed from a tree-walking thread while read runs on the GUI
 * thread. read empties the whole queue, turns each record of a known watch into a FolderEvent and
 * forgets watches the kernel dropped on its own.
 */
#include "host/folder_events.hpp"

#include <cerrno>
#include <map>
#include <mutex>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace vorrel::host {

namespace {

// Every change of an entry, writes in place included (an editor that saves over the file sends no
// rename): a folder's watch in Qt's own watcher leaves IN_MODIFY out, which is why this one is ours.
constexpr std::uint32_t watched_events = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                         IN_ONLYDIR;

class Inotify final : public FolderEvents {
  public:
    Inotify(int fd, std::size_t limit) : m_fd(fd), m_limit(limit) {}
    ~Inotify() override { ::close(m_fd); }

    int descriptor() const override { return m_fd; }

    // A folder already watched answers Yes without a second watch. The cap counts folders in the
    // map, so it can stop adding before the kernel does.
    Added add(std::filesystem::path const& folder) override {
        std::lock_guard const held(m_lock);
        if (m_by_folder.contains(folder))
            return Added::Yes;
        if (m_by_folder.size() >= m_limit)
            return Added::Limit;
        int const wd = inotify_add_watch(m_fd, folder.c_str(), watched_events);
        if (wd < 0)
            return errno == ENOSPC ? Added::Limit : Added::Failed;
        m_by_watch[wd] = folder;
        m_by_folder[folder] = wd;
        return Added::Yes;
    }

    void remove(std::filesystem::path const& folder) override {
        std::lock_guard const held(m_lock);
        auto const found = m_by_folder.find(folder);
        if (found == m_by_folder.end())
            return;
        inotify_rm_watch(m_fd, found->second);
        m_by_watch.erase(found->second);
        m_by_folder.erase(found);
    }

    std::vector<FolderEvent> read() override {
        std::vector<FolderEvent> out;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            // Since the descriptor never blocks, the loop ends when read has nothing left or
            // fails, so one call drains every queued record.
            ssize_t const got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            std::lock_guard const held(m_lock);
            for (char const* at = buffer; at < buffer + got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(at);
                // Each record is a fixed header followed by len bytes of NUL-padded name, so the
                // next one starts after both.
                at += sizeof(inotify_event) + event->len;
                // An overflow record belongs to no watch, so it is reported before the lookup,
                // with empty folder and name.
                if (event->mask & IN_Q_OVERFLOW) {
                    out.push_back(
                        FolderEvent{.folder = {}, .name = {}, .folder_appeared = false, .overflow = true});
                    continue;
                }
                auto const found = m_by_watch.find(event->wd);
                // Records for a watch already taken out by remove may still be queued; they are
                // skipped.
                if (found == m_by_watch.end())
                    continue;
                // Copied, since the entry may be erased just below.
                auto const folder = found->second;
                if (event->mask & IN_IGNORED) {
                    // The folder is gone or no longer watched: the system dropped the watch itself.
                    m_by_folder.erase(folder);
                    m_by_watch.erase(found);
                    continue;
                }
                out.push_back(FolderEvent{
                    .folder = folder,
                    .name = event->len ? std::string(event->name) : std::string(),
                    .folder_appeared = (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)),
                });
            }
        }
        return out;
    }

    bool pending() const override {
        pollfd waiting{.fd = m_fd, .events = POLLIN, .revents = 0};
        // A zero timeout makes poll a check that never waits.
        return ::poll(&waiting, 1, 0) != 0;
    }

    std::size_t watch_count() const override {
        std::lock_guard const held(m_lock);
        return m_by_folder.size();
    }

  private:
    int m_fd;
    std::size_t m_limit;
    // Folders are added from the thread that walks a tree while events are read on the GUI thread.
    mutable std::mutex m_lock;
    std::map<int, std::filesystem::path> m_by_watch;
    std::map<std::filesystem::path, int> m_by_folder;
};

} // namespace

std::unique_ptr<FolderEvents> FolderEvents::create(std::size_t watch_limit) {
    int const fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<Inotify>(fd, watch_limit);
}

} // namespace vorrel::host
