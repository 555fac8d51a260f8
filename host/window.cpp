#include "host/window.hpp"

#include "host/bridge.hpp"
#include "host/config.hpp"
#include "host/shell.hpp"

#include <QWebChannel>

namespace vorrel::host {

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool AppPage::acceptNavigationRequest(QUrl const& url, NavigationType, bool) {
    return url.scheme() == QLatin1String(app_scheme.data(), app_scheme.size()) &&
           url.host() == QLatin1String(app_host.data(), app_host.size());
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return nullptr; }

AppWindow::AppWindow(Shell& shell, QString const& label) : m_label(label) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_page = new AppPage(&shell.profile(), this);
    m_channel = new QWebChannel(m_page);
    m_channel->registerObject(QStringLiteral("bridge"), new Bridge(shell, label, m_channel));
    m_page->setWebChannel(m_channel);
    setPage(m_page);
}

AppWindow::~AppWindow() {
    // The page must go before the profile it belongs to; detach it from the view first.
    setPage(nullptr);
    delete m_page;
}

} // namespace vorrel::host
