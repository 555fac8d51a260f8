#include "host/folder_events.hpp"

namespace vorrel::host {

// No notices here yet: the watcher looks at the folders every few seconds.
std::unique_ptr<FolderEvents> FolderEvents::create(std::size_t) {
    return nullptr;
}

} // namespace vorrel::host
