#pragma once

#include "host/thumbnails.hpp"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>

namespace vorrel::host {

// Makes renditions on two threads of its own, so a gallery of photos never holds a window or a command, and
// hands each back on the thread this object lives on.
class ThumbnailMaker final : public QObject {
    Q_OBJECT

  public:
    using Done = std::function<void(std::optional<Rendition>)>;

    explicit ThumbnailMaker(ThumbnailCache cache, QObject* parent = nullptr);
    // Waits for the renditions being made; those not started are dropped.
    ~ThumbnailMaker() override;

    // Finds or makes the rendition of the file open at `descriptor` (taken over) and calls `done` with it on
    // this object's thread, while `owner` lives. An owner gone before the work starts costs nothing more.
    void ask(QObject* owner, int descriptor, std::filesystem::path real_path, int pixels, Done done);

    ThumbnailCache const& cache() const { return m_cache; }

  private:
    struct Pending {
        QPointer<QObject> owner;
        Done done;
        QMetaObject::Connection watch;
    };
    void finish(quint64 id, std::optional<Rendition> rendition);

    ThumbnailCache const m_cache;
    std::unordered_map<quint64, Pending> m_pending;
    quint64 m_next_id = 0;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_pool;
};

} // namespace vorrel::host
