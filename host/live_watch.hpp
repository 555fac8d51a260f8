#pragma once

#include "host/folder_events.hpp"
#include "platform/services.hpp"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;

namespace vorrel::host {

// The parts of a vorrel a change touched, as the page reloads them. The workspace folder has one part: its
// list of vorrels.
enum class ChangeKind : std::uint8_t {
    Sessions = 1,
    Media = 2,
    Direction = 4,
    Descriptor = 8,
    Vorrels = 16,
};
using ChangeKinds = std::uint8_t;

// The kinds' names in their fixed order, for the page.
std::vector<std::string> change_kind_names(ChangeKinds kinds);

// What a watched folder is: one vorrel, or the workspace root whose folders are the vorrels.
enum class WatchedFolder { Vorrel, Workspace };

// The kind a change of `name` in `folder` stands for, for a watch of `root`; zero when it is none of them.
ChangeKinds change_kind(WatchedFolder what, std::filesystem::path const& root,
                        std::filesystem::path const& folder, std::string const& name);

struct WatchOptions {
    // Changes are told once the folder has been quiet this long, or this long after the first of them
    // at the latest, so a sync writing files for seconds still shows on the way. A change of a few files (a
    // save: the file, its temporary and a backup) is told after the short quiet; once more files than that
    // have changed it is a burst, and the long quiet gathers the rest of it into one notice.
    std::chrono::milliseconds first_quiet{30};
    std::size_t burst_files = 3;
    std::chrono::milliseconds quiet{150};
    std::chrono::milliseconds longest{1000};
    // Without the system's notices the folders are looked at this often.
    std::chrono::milliseconds poll_every{2000};
    std::size_t watch_limit = std::numeric_limits<std::size_t>::max();
};

// What the watcher has seen change, for commands on other threads: a count of changes for each watched
// folder, given only while its watch sees every change (not while its tree is still being walked, nor when
// it is polled) and no events wait to be read. It outlives the watcher, which empties it as it goes.
class WatchedChanges final : public platform::ChangeWitness {
  public:
    WatchedChanges();
    std::optional<platform::ChangeMark> changes_seen(std::filesystem::path const& folder) const override;

  private:
    friend class LiveWatch;
    struct Count {
        std::uint64_t changes = 0;
        bool sure = false;
    };
    // Marks are kept in the search indexes, which outlive this run: another run must not give the same ones.
    std::uint64_t const m_watcher;
    // One sequence for every folder, so a folder let go and watched again never repeats a number.
    std::uint64_t m_last = 0;
    // Held by the watcher while it reads events and acts on them.
    mutable std::recursive_mutex m_lock;
    FolderEvents const* m_events = nullptr;
    std::map<std::filesystem::path, Count> m_counts;
};

// Watches the folders that windows show and tells each window which parts changed. A folder is watched from
// the first window on it to the last; a window's own writes are not told back to it (the page reloads after
// them itself). Lives on the GUI thread; the walks of the media tree and the polls run on a thread of their
// own, so a large tree never holds the windows up.
class LiveWatch final : public QObject {
    Q_OBJECT

  public:
    using Listener = std::function<void(ChangeKinds)>;

    explicit LiveWatch(WatchOptions options = {}, QObject* parent = nullptr,
                       WatchedChanges* changes = nullptr);
    ~LiveWatch() override;

    // `window` watches `folder` (a real path) from now on, in place of what it watched before.
    void watch(QObject const* window, std::filesystem::path const& folder, WatchedFolder what,
               Listener listener);
    void unwatch(QObject const* window);

    // Between these, what changes is the window's own doing. Calls nest.
    void write_started(QObject const* window);
    void write_ended(QObject const* window);

    std::size_t watched_folders() const { return m_roots.size(); }
    // The folders held in the system's watch list.
    std::size_t system_watches() const { return m_events ? m_events->watch_count() : 0; }
    bool polling(std::filesystem::path const& folder) const;
    // No walk or poll is under way.
    bool settled() const;

  private:
    struct Root;
    struct Walked;

    void read_events();
    void note(Root& root, ChangeKinds kinds, std::string_view file = {},
              std::set<QObject const*> const& quiet_windows = {});
    void deliver(Root& root);
    bool add_tree(Root& root, std::filesystem::path const& folder, bool told_late);
    void walked(Walked const& walk);
    void start_polling(Root& root);
    void poll(Root& root);
    void polled(std::filesystem::path const& folder, std::shared_ptr<std::atomic<bool>> const& alive,
                std::map<ChangeKinds, std::uint64_t> const& now);
    void drop_watches(Root& root);
    // Counts a change of `root` for the witness, and whether it sees every change now.
    void count_change(Root const& root);
    Root* root_of(std::filesystem::path const& folder);
    Root* live_root(std::filesystem::path const& folder, std::shared_ptr<std::atomic<bool>> const& alive);

    WatchOptions m_options;
    WatchedChanges* m_changes;
    std::unique_ptr<FolderEvents> m_events;
    QSocketNotifier* m_notifier = nullptr;
    std::map<std::filesystem::path, std::unique_ptr<Root>> m_roots;
    std::map<QObject const*, std::filesystem::path> m_window_root;
    std::map<QObject const*, int> m_writing;
    bool m_told_polling = false;
    // One thread: walks and polls in turn.
    QThreadPool m_walks;
};

} // namespace vorrel::host
