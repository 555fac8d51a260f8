#include "host/live_watch.hpp"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <set>
#include <system_error>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace vorrel::host {

namespace fs = std::filesystem;

namespace {

// The walks share the cores with the commands a window waits for, its first lists among them: the walks'
// thread runs at a lower share of the processor, so the window's answers come first and the walks a little
// later. (It still runs whenever a core is free.)
void run_below_commands() {
#ifdef Q_OS_LINUX
    thread_local bool lowered = false;
    if (!lowered) {
        lowered = true;
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    }
#endif
}

constexpr std::array<std::pair<ChangeKind, char const*>, 5> kind_names{{
    {ChangeKind::Sessions, "sessions"},
    {ChangeKind::Media, "media"},
    {ChangeKind::Direction, "direction"},
    {ChangeKind::Descriptor, "descriptor"},
    {ChangeKind::Vorrels, "vorrels"},
}};

constexpr ChangeKinds bit(ChangeKind kind) {
    return static_cast<ChangeKinds>(kind);
}

constexpr ChangeKinds every_kind = 0x1f;

// The first part of `folder` below `root`, or nothing when it is not below it.
std::optional<fs::path> first_part_below(fs::path const& root, fs::path const& folder) {
    auto r = root.begin();
    auto f = folder.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == folder.end() || *r != *f)
            return std::nullopt;
    return f == folder.end() ? fs::path() : *f;
}

// A fingerprint of what the folders of one kind hold: names, sizes and modification times.
using Fingerprints = std::map<ChangeKinds, std::uint64_t>;

void mix(std::uint64_t& hash, std::string_view text) {
    for (unsigned char const c : text)
        hash = (hash ^ c) * 1099511628211ULL;
    hash = (hash ^ 0xff) * 1099511628211ULL;
}

void mix_entry(std::uint64_t& hash, fs::directory_entry const& entry, bool with_times) {
    mix(hash, entry.path().native());
    if (!with_times)
        return;
    std::error_code error;
    auto const time = entry.last_write_time(error).time_since_epoch().count();
    auto const size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    mix(hash, std::to_string(time) + ":" + std::to_string(size));
}

void fingerprint_folder(std::uint64_t& hash, fs::path const& folder, bool recursive) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            entries.push_back(*it);
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
    }
    // The order of a listing is the system's; the fingerprint must not depend on it.
    std::sort(entries.begin(), entries.end(),
              [](auto const& a, auto const& b) { return a.path() < b.path(); });
    for (auto const& entry : entries)
        mix_entry(hash, entry, true);
}

Fingerprints fingerprints(WatchedFolder what, fs::path const& root) {
    Fingerprints out;
    if (what == WatchedFolder::Workspace) {
        // The launcher lists the folders; what changes inside them is no change of the list.
        std::uint64_t hash = 14695981039346656037ULL;
        std::error_code error;
        std::vector<std::string> names;
        for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        for (auto const& name : names)
            mix(hash, name);
        out[bit(ChangeKind::Vorrels)] = hash;
        return out;
    }
    auto part = [&](ChangeKind kind, char const* folder, bool recursive) {
        std::uint64_t hash = 14695981039346656037ULL;
        fingerprint_folder(hash, root / folder, recursive);
        out[bit(kind)] = hash;
    };
    part(ChangeKind::Sessions, "sessions", false);
    part(ChangeKind::Direction, "notes", false);
    part(ChangeKind::Media, "media", true);
    std::uint64_t hash = 14695981039346656037ULL;
    std::error_code error;
    fs::directory_entry const descriptor(root / "vorrel.json", error);
    if (!error && descriptor.exists(error))
        mix_entry(hash, descriptor, true);
    out[bit(ChangeKind::Descriptor)] = hash;
    return out;
}

// Adds a watch of every folder below `folder`, at every depth, until the system's limit or until `alive`
// turns false. Runs on the walking thread.
void watch_below(FolderEvents& events, fs::path const& folder, std::atomic<bool> const& alive,
                 std::vector<fs::path>& added, bool& limit) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!alive || limit)
            return;
        std::error_code examined;
        if (!it->is_directory(examined) || it->is_symlink(examined))
            continue;
        auto const result = events.add(it->path());
        if (result == FolderEvents::Added::Limit) {
            limit = true;
            return;
        }
        if (result == FolderEvents::Added::Yes)
            added.push_back(it->path());
        watch_below(events, it->path(), alive, added, limit);
    }
}

} // namespace

std::vector<std::string> change_kind_names(ChangeKinds kinds) {
    std::vector<std::string> out;
    for (auto const& [kind, name] : kind_names)
        if (kinds & bit(kind))
            out.emplace_back(name);
    return out;
}

ChangeKinds change_kind(WatchedFolder what, fs::path const& root, fs::path const& folder,
                        std::string const& name) {
    auto const below = first_part_below(root, folder);
    if (!below)
        return 0;
    if (what == WatchedFolder::Workspace)
        return below->empty() ? bit(ChangeKind::Vorrels) : 0;
    // A change of the vorrel's own folder or of one of its parts stands for that part.
    fs::path const part = below->empty() ? fs::path(name) : *below;
    if (below->empty() && name.empty())
        return bit(ChangeKind::Descriptor);
    if (part == "vorrel.json" && below->empty())
        return bit(ChangeKind::Descriptor);
    if (part == "sessions")
        return bit(ChangeKind::Sessions);
    if (part == "notes")
        return bit(ChangeKind::Direction);
    if (part == "media")
        return bit(ChangeKind::Media);
    return 0;
}

struct LiveWatch::Root {
    fs::path path;
    WatchedFolder what = WatchedFolder::Vorrel;
    std::map<QObject const*, Listener> listeners;
    std::map<QObject const*, ChangeKinds> pending;
    std::set<fs::path> folders;
    QTimer quiet;
    QElapsedTimer since_first;
    // The files the changes being gathered touched, until they are more than a save touches: a burst.
    std::set<std::string> touched;
    bool burst = false;
    bool polling = false;
    QTimer poll_timer;
    Fingerprints seen;
    bool seen_once = false;
    // Shared with the walks and polls under way; false once the root is gone, so they stop and what they
    // found is dropped.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    int walks = 0;
    bool poll_running = false;
    bool poll_again = false;
    // Windows whose writes ended while a poll was under way: what it finds may be their own doing.
    std::set<QObject const*> wrote_during_poll;
};

struct LiveWatch::Walked {
    fs::path root;
    std::shared_ptr<std::atomic<bool>> alive;
    std::vector<fs::path> added;
    bool limit = false;
    // Files may have come into the new folders before they were watched.
    bool told_late = false;
};

WatchedChanges::WatchedChanges()
    : m_watcher([] {
          std::random_device source;
          return (std::uint64_t{source()} << 32) ^ source();
      }()) {}

std::optional<platform::ChangeMark> WatchedChanges::changes_seen(fs::path const& folder) const {
    std::lock_guard const held(m_lock);
    auto const found = m_counts.find(folder);
    // An event not read yet may be of this folder.
    if (!m_events || found == m_counts.end() || !found->second.sure || m_events->pending())
        return std::nullopt;
    return platform::ChangeMark{m_watcher, found->second.changes};
}

LiveWatch::LiveWatch(WatchOptions options, QObject* parent, WatchedChanges* changes)
    : QObject(parent), m_options(options), m_changes(changes) {
    m_walks.setMaxThreadCount(1);
}

LiveWatch::~LiveWatch() {
    for (auto& [path, root] : m_roots)
        *root->alive = false;
    m_walks.clear();
    m_walks.waitForDone();
    if (m_changes) {
        std::lock_guard const held(m_changes->m_lock);
        m_changes->m_events = nullptr;
        m_changes->m_counts.clear();
    }
}

void LiveWatch::count_change(Root const& root) {
    if (!m_changes)
        return;
    std::lock_guard const held(m_changes->m_lock);
    auto& count = m_changes->m_counts[root.path];
    count.changes = ++m_changes->m_last;
    count.sure = m_events && !root.polling && root.walks == 0;
}

bool LiveWatch::settled() const {
    return std::all_of(m_roots.begin(), m_roots.end(), [](auto const& entry) {
        return entry.second->walks == 0 && !entry.second->poll_running;
    });
}

LiveWatch::Root* LiveWatch::live_root(fs::path const& folder,
                                      std::shared_ptr<std::atomic<bool>> const& alive) {
    auto const found = m_roots.find(folder);
    return found != m_roots.end() && found->second->alive == alive && *alive ? found->second.get() : nullptr;
}

bool LiveWatch::polling(fs::path const& folder) const {
    auto const found = m_roots.find(folder);
    return found != m_roots.end() && found->second->polling;
}

void LiveWatch::watch(QObject const* window, fs::path const& folder, WatchedFolder what, Listener listener) {
    unwatch(window);
    auto& slot = m_roots[folder];
    if (!slot) {
        slot = std::make_unique<Root>();
        Root& root = *slot;
        root.path = folder;
        root.what = what;
        root.quiet.setSingleShot(true);
        connect(&root.quiet, &QTimer::timeout, this, [this, &root] { deliver(root); });
        connect(&root.poll_timer, &QTimer::timeout, this, [this, &root] { poll(root); });
        if (!m_events)
            m_events = FolderEvents::create(m_options.watch_limit);
        if (m_events && m_changes) {
            std::lock_guard const held(m_changes->m_lock);
            m_changes->m_events = m_events.get();
        }
        if (m_events && !m_notifier) {
            m_notifier = new QSocketNotifier(m_events->descriptor(), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, [this] { read_events(); });
        }
        bool watched = m_events && add_tree(root, folder, false);
        if (watched && what == WatchedFolder::Vorrel)
            for (char const* part : {"sessions", "notes", "media"})
                watched = watched && add_tree(root, folder / part, false);
        if (!watched)
            start_polling(root);
        count_change(root);
    }
    slot->listeners[window] = std::move(listener);
    m_window_root[window] = folder;
}

void LiveWatch::unwatch(QObject const* window) {
    m_writing.erase(window);
    auto const found = m_window_root.find(window);
    if (found == m_window_root.end())
        return;
    auto const root = m_roots.find(found->second);
    m_window_root.erase(found);
    if (root == m_roots.end())
        return;
    root->second->listeners.erase(window);
    root->second->pending.erase(window);
    if (!root->second->listeners.empty())
        return;
    // The last window on the folder is gone: so is the watch.
    *root->second->alive = false;
    drop_watches(*root->second);
    if (m_changes) {
        std::lock_guard const held(m_changes->m_lock);
        m_changes->m_counts.erase(root->first);
    }
    m_roots.erase(root);
}

void LiveWatch::write_started(QObject const* window) {
    ++m_writing[window];
}

void LiveWatch::write_ended(QObject const* window) {
    // What the write changed is in the system's queue by now: taken while the write still counts.
    read_events();
    for (auto& [path, root] : m_roots)
        if (root->polling) {
            root->wrote_during_poll.insert(window);
            poll(*root);
        }
    auto const found = m_writing.find(window);
    if (found != m_writing.end() && --found->second <= 0)
        m_writing.erase(found);
}

bool LiveWatch::add_tree(Root& root, fs::path const& folder, bool told_late) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return true;
    auto const added = m_events->add(folder);
    if (added == FolderEvents::Added::Limit)
        return false;
    if (added == FolderEvents::Added::Yes)
        root.folders.insert(folder);
    // Only the media tree is watched at every depth.
    bool const deep = root.what == WatchedFolder::Vorrel && folder != root.path &&
                      first_part_below(root.path, folder) == fs::path("media");
    if (!deep)
        return true;
    // The folders below, thousands in a large library, are walked on the other thread.
    ++root.walks;
    count_change(root);
    auto walk = std::make_shared<Walked>();
    walk->root = root.path;
    walk->alive = root.alive;
    walk->told_late = told_late;
    m_walks.start([this, walk, folder, events = m_events.get()] {
        run_below_commands();
        watch_below(*events, folder, *walk->alive, walk->added, walk->limit);
        QMetaObject::invokeMethod(
            this, [this, walk] { walked(*walk); }, Qt::QueuedConnection);
    });
    return true;
}

void LiveWatch::walked(Walked const& walk) {
    Root* root = live_root(walk.root, walk.alive);
    if (root) {
        --root->walks;
        // What came into the folders before they were watched is found by comparing every file again.
        count_change(*root);
    }
    // A root gone meanwhile hands its watches to the one that watches the same folder again, if any.
    Root* owner = root;
    if (!owner)
        if (auto const again = m_roots.find(walk.root); again != m_roots.end())
            owner = again->second.get();
    if (!owner || owner->polling) {
        for (auto const& folder : walk.added)
            m_events->remove(folder);
        return;
    }
    owner->folders.insert(walk.added.begin(), walk.added.end());
    if (owner != root)
        return;
    if (walk.limit)
        start_polling(*root);
    else if (walk.told_late && !walk.added.empty())
        note(*root, bit(ChangeKind::Media));
}

void LiveWatch::drop_watches(Root& root) {
    if (m_events)
        for (auto const& folder : root.folders)
            m_events->remove(folder);
    root.folders.clear();
}

void LiveWatch::start_polling(Root& root) {
    drop_watches(root);
    root.polling = true;
    count_change(root);
    // The first poll only takes the fingerprints that later ones compare with.
    root.seen_once = false;
    poll(root);
    root.poll_timer.start(static_cast<int>(m_options.poll_every.count()));
    if (!m_told_polling) {
        m_told_polling = true;
        std::fprintf(
            stderr,
            "project-vorrel: the system's limit of file watches is reached; changes in %s are looked "
            "for every %lld ms instead\n",
            root.path.c_str(), static_cast<long long>(m_options.poll_every.count()));
    }
}

void LiveWatch::poll(Root& root) {
    if (root.poll_running) {
        root.poll_again = true;
        return;
    }
    root.poll_running = true;
    m_walks.start([this, folder = root.path, what = root.what, alive = root.alive] {
        run_below_commands();
        if (!*alive)
            return;
        auto now = fingerprints(what, folder);
        QMetaObject::invokeMethod(
            this, [this, folder, alive, now = std::move(now)] { polled(folder, alive, now); },
            Qt::QueuedConnection);
    });
}

void LiveWatch::polled(fs::path const& folder, std::shared_ptr<std::atomic<bool>> const& alive,
                       Fingerprints const& now) {
    Root* root = live_root(folder, alive);
    if (!root || !root->polling)
        return;
    root->poll_running = false;
    // A write that ended during this poll may also have ended after it looked: the next one spares the
    // writer too.
    auto const quiet_windows = root->wrote_during_poll;
    if (!root->poll_again)
        root->wrote_during_poll.clear();
    ChangeKinds changed = 0;
    for (auto const& [kind, hash] : now)
        if (root->seen_once && root->seen[kind] != hash)
            changed |= kind;
    root->seen = now;
    root->seen_once = true;
    if (changed)
        note(*root, changed, {}, quiet_windows);
    if (root->poll_again) {
        root->poll_again = false;
        poll(*root);
    }
}

LiveWatch::Root* LiveWatch::root_of(fs::path const& folder) {
    Root* best = nullptr;
    for (auto& [path, root] : m_roots)
        if (first_part_below(path, folder) && (!best || path.native().size() > best->path.native().size()))
            best = root.get();
    return best;
}

void LiveWatch::read_events() {
    if (!m_events)
        return;
    // Events read and not yet counted must not look like no change to a search on another thread; neither
    // may a folder that appeared and is not watched yet.
    std::unique_lock<std::recursive_mutex> held;
    if (m_changes)
        held = std::unique_lock(m_changes->m_lock);
    for (auto const& event : m_events->read()) {
        if (event.overflow) {
            for (auto& [path, root] : m_roots)
                count_change(*root);
            for (auto& [path, root] : m_roots)
                note(*root, root->what == WatchedFolder::Workspace ? bit(ChangeKind::Vorrels)
                                                                   : every_kind & ~bit(ChangeKind::Vorrels));
            continue;
        }
        Root* root = root_of(event.folder);
        if (!root || root->polling)
            continue;
        count_change(*root);
        ChangeKinds const kinds = change_kind(root->what, root->path, event.folder, event.name);
        if (kinds == 0)
            continue;
        if (event.folder_appeared && root->what == WatchedFolder::Vorrel &&
            !add_tree(*root, event.folder / event.name, true))
            start_polling(*root);
        note(*root, kinds, (event.folder / event.name).native());
    }
}

void LiveWatch::note(Root& root, ChangeKinds kinds, std::string_view file,
                     std::set<QObject const*> const& quiet_windows) {
    bool any = false;
    for (auto const& [window, listener] : root.listeners) {
        if (m_writing.contains(window) || quiet_windows.contains(window))
            continue;
        root.pending[window] |= kinds;
        any = true;
    }
    if (!any)
        return;
    if (!root.quiet.isActive()) {
        root.since_first.start();
        root.touched.clear();
        root.burst = false;
    }
    // A change without a file (a poll, lost events) may be anything: it waits as a burst does.
    if (!root.burst && !file.empty())
        root.touched.emplace(file);
    root.burst = root.burst || file.empty() || root.touched.size() > m_options.burst_files;
    auto const quiet = root.burst ? m_options.quiet : m_options.first_quiet;
    auto const left = m_options.longest.count() - root.since_first.elapsed();
    root.quiet.start(static_cast<int>(std::max<long long>(0, std::min<long long>(quiet.count(), left))));
}

void LiveWatch::deliver(Root& root) {
    auto pending = std::move(root.pending);
    root.pending.clear();
    // A listener may close its window; the others are called from a copy.
    auto const listeners = root.listeners;
    for (auto const& [window, kinds] : pending)
        if (auto const found = listeners.find(window); kinds && found != listeners.end())
            found->second(kinds);
}

} // namespace vorrel::host
