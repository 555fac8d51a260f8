#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

class QWebChannel;

namespace vorrel::host {

class Shell;

// A page that stays on the app's own origin: navigation elsewhere is refused and window.open opens nothing.
class AppPage final : public QWebEnginePage {
    Q_OBJECT

public:
    AppPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(QUrl const& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

class AppWindow final : public QWebEngineView {
    Q_OBJECT

public:
    AppWindow(Shell& shell, QString const& label);
    ~AppWindow() override;

    QString const& label() const { return m_label; }

private:
    QString m_label;
    AppPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
};

} // namespace vorrel::host
