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
    // The page's window.confirm: a native question box owned by the window and titled like it, showing the
    // page's text as it is (never as markup).
    bool javaScriptConfirm(QUrl const& security_origin, QString const& message) override;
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
