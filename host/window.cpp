#include "host/window.hpp"

#include "host/bridge.hpp"
#include "host/config.hpp"
#include "host/shell.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWebChannel>
#include <QWebEngineSettings>

namespace vorrel::host {

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    // The page copies the context pack with the web clipboard, which the engine refuses unless the page's own
    // settings allow it. Set here and not on the profile: only pages of the app, which never leave its
    // origin, get it.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

bool AppPage::acceptNavigationRequest(QUrl const& url, NavigationType, bool) {
    return url.scheme() == QLatin1String(app_scheme.data(), app_scheme.size()) &&
           url.host() == QLatin1String(app_host.data(), app_host.size());
}

QWebEnginePage* AppPage::createWindow(WebWindowType) {
    return nullptr;
}

namespace {

// A question box whose message Ctrl+C copies whole, wherever the focus is in it.
class ConfirmBox final : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

bool AppPage::javaScriptConfirm(QUrl const&, QString const& message) {
    auto* window = qobject_cast<QWidget*>(parent());
    ConfirmBox box(QMessageBox::Question, window ? window->windowTitle() : QString(), message,
                   QMessageBox::Ok | QMessageBox::Cancel, window);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

AppWindow::AppWindow(Shell& shell, QString const& label) : m_label(label) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_page = new AppPage(&shell.profile(), this);
    m_channel = new QWebChannel(m_page);
    m_channel->registerObject(QStringLiteral("bridge"),
                              new Bridge(shell.bridge_host(), label, this, m_channel));
    m_page->setWebChannel(m_channel);
    setPage(m_page);
}

AppWindow::~AppWindow() {
    // The page must go before the profile it belongs to; detach it from the view first.
    setPage(nullptr);
    delete m_page;
}

} // namespace vorrel::host
