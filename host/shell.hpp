#pragma once

#include "host/bridge.hpp"
#include "platform/services.hpp"

#include <QString>
#include <QUrl>

#include <memory>

class QWebEngineProfile;

namespace vorrel::host {

// Owns the web engine profile and the windows; serves the shell operations the bridge passes on.
class Shell final : public WindowOpener {
  public:
    Shell(platform::Services& services, CallLanes& lanes, AnswerStore& answers);
    ~Shell() override;

    BridgeHost& bridge_host() { return m_bridge_host; }
    QWebEngineProfile& profile() { return *m_profile; }

    void open_window(WindowRequest const& request, bool centred) override;
    // Brings the launcher to the front with the keyboard in it, opening it again if it was closed; on X11
    // the asking start's startup id is completed.
    void show_launcher(QByteArray const& startup_id = {});
    void close_all_windows();

  private:
    BridgeHost m_bridge_host;
    QWebEngineProfile* m_profile = nullptr;
};

QUrl app_url(QString const& address);
// The launcher window: its label, title, page and size.
WindowRequest launcher_request();

} // namespace vorrel::host
