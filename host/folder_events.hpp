#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorrel::host {

// What happened to one entry of a watched folder. An empty name is the folder itself.
struct FolderEvent {
    std::filesystem::path folder;
    std::string name;
    // The entry is a folder that appeared (made or moved in): its own changes need a watch of their own.
    bool folder_appeared = false;
    // The system dropped events: anything may have changed.
    bool overflow = false;
};

// The system's own notices of changes in folders (inotify on Linux), one folder at a time, not recursive.
// Read without blocking when `descriptor` is readable. Systems without one give none: the watcher polls.
// Folders may be added and removed from any thread.
class FolderEvents {
  public:
    enum class Added { Yes, Limit, Failed };

    virtual ~FolderEvents() = default;

    // Nothing when the system has no such notices or refuses more of them. `watch_limit` caps the number of
    // folders watched below the system's own limit (the tests force the limit with it).
    static std::unique_ptr<FolderEvents> create(std::size_t watch_limit);

    virtual int descriptor() const = 0;
    // Limit: the system (or the cap) allows no more watches.
    virtual Added add(std::filesystem::path const& folder) = 0;
    virtual void remove(std::filesystem::path const& folder) = 0;
    virtual std::vector<FolderEvent> read() = 0;
    // Events wait to be read.
    virtual bool pending() const = 0;
    virtual std::size_t watch_count() const = 0;
};

} // namespace vorrel::host
