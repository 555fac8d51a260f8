#pragma once

#include "platform/services.hpp"

#include <QString>
#include <QUrl>

#include <memory>

class QWebEngineProfile;

namespace vorrel::host {

struct WindowRequest {
    QString label;
    QString title;
    QString address; // below the app's origin, for example "/#vorrel?name=…"
    int width = 0;
    int height = 0;
};

// Owns the web engine profile and the windows; serves the shell operations the bridge passes on.
class Shell {
  public:
    explicit Shell(platform::Services& services);
    ~Shell();

    platform::Services& services() { return m_services; }
    QWebEngineProfile& profile() { return *m_profile; }

    void open_window(WindowRequest const& request, bool centred);
    void close_all_windows();

  private:
    platform::Services& m_services;
    QWebEngineProfile* m_profile = nullptr;
};

QUrl app_url(QString const& address);

} // namespace vorrel::host
