/*
 * Runs each rendition request on a pool of two low-priority threads and brings the result back
 * through a queued call to finish on this object's thread. finish looks the request up by id in
 * m_pending and calls its callback only if its owner still lives.
 */
#include "host/thumbnail_maker.hpp"

#include <QThread>

#include <unistd.h>

namespace vorrel::host {

ThumbnailMaker::ThumbnailMaker(ThumbnailCache cache, QObject* parent)
    : QObject(parent), m_cache(std::move(cache)) {
    m_pool.setMaxThreadCount(2);
    // Below the windows and the commands: a thumbnail can wait a moment, a keystroke cannot.
    m_pool.setThreadPriority(QThread::LowPriority);
}

ThumbnailMaker::~ThumbnailMaker() {
    // Set before waiting, so queued jobs that start during the wait close their descriptor and
    // queue nothing.
    m_stopping->store(true);
    m_pool.waitForDone();
}

void ThumbnailMaker::ask(QObject* owner, int descriptor, std::filesystem::path real_path, int pixels,
                         Done done) {
    quint64 const id = ++m_next_id;
    // Set on this thread when the owner goes; read by the worker, which never touches the owner itself.
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto watch = connect(owner, &QObject::destroyed, this, [gone] { gone->store(true); });
    m_pending.emplace(id, Pending{owner, std::move(done), watch});
    m_pool.start(
        [this, id, descriptor, real_path = std::move(real_path), pixels, gone, stopping = m_stopping] {
            if (stopping->load() || gone->load()) {
                ::close(descriptor);
                // With the owner gone, finish is still queued so the pending entry and its
                // destroyed-signal connection are removed.
                if (!stopping->load())
                    QMetaObject::invokeMethod(
                        this, [this, id] { finish(id, std::nullopt); }, Qt::QueuedConnection);
                return;
            }
            auto rendition = m_cache.rendition(descriptor, real_path, pixels);
            QMetaObject::invokeMethod(
                this,
                [this, id, rendition = std::move(rendition)]() mutable { finish(id, std::move(rendition)); },
                Qt::QueuedConnection);
        });
}

void ThumbnailMaker::finish(quint64 id, std::optional<Rendition> rendition) {
    auto const found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    disconnect(pending.watch);
    // The QPointer is null once the owner is destroyed, and then done is not called.
    if (pending.owner)
        pending.done(std::move(rendition));
}

} // namespace vorrel::host
