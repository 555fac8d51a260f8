#pragma once

#include <QObject>

class QSocketNotifier;

namespace vorrel::host {

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit of the event loop, so the web engine can store what the
// page kept (local storage) and every window is torn down in order, as when the last window is closed.
class QuitOnSignals final : public QObject {
    Q_OBJECT

  public:
    explicit QuitOnSignals(QObject* parent);
    ~QuitOnSignals() override;

  private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vorrel::host
