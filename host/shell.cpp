/*
 * Builds the shared web engine profile with the page scripts injected, opens app windows on
 * addresses of the app scheme, and finds or reopens the launcher. Windows are found again through
 * the application's top-level widgets rather than stored here, and the destructor closes them all
 * before deleting the profile they load from.
 */
#include "host/shell.hpp"

#include "host/activation.hpp"
#include "host/config.hpp"
#include "host/schemes.hpp"
#include "host/scripts.hpp"
#include "host/window.hpp"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vorrel::host {

// The address is appended unchanged after the host, so it needs its leading slash, as in
// "/index.html".
QUrl app_url(QString const& address) {
    return QUrl(QStringLiteral("%1://%2%3")
                    .arg(QLatin1String(app_scheme.data(), app_scheme.size()),
                         QLatin1String(app_host.data(), app_host.size()), address));
}

namespace {

// Each script runs at document creation, in the page's main world and top frame only, so
// window.__vorrelBridge exists before the page's own scripts run.
QWebEngineScript script(QString const& name, QString const& source) {
    QWebEngineScript out;
    out.setName(name);
    out.setSourceCode(source);
    out.setInjectionPoint(QWebEngineScript::DocumentCreation);
    out.setWorldId(QWebEngineScript::MainWorld);
    out.setRunsOnSubFrames(false);
    return out;
}

// Empty when the resource cannot be opened; the bridge script then keeps polling, since
// QWebChannel never becomes defined.
QString qt_channel_script() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

Shell::Shell(platform::Services& services, CallLanes& lanes, AnswerStore& answers)
    : m_bridge_host{services, lanes, answers, *this} {
    // One named, persistent profile for every window: local storage is one origin and survives restarts.
    m_profile = new QWebEngineProfile(QString::fromLatin1(product_name.data(), product_name.size()));
    // Local storage persists through the named profile, but cookies last for the session only.
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* scripts = m_profile->scripts();
    scripts->insert(script(QStringLiteral("qwebchannel"), qt_channel_script()));
    scripts->insert(script(QStringLiteral("vorrel-bridge"), bridge_bootstrap_script()));
    scripts->insert(script(QStringLiteral("vorrel-link-opener"), link_opener_script()));
}

Shell::~Shell() {
    // Windows go first: their pages use the profile, which must outlive them.
    close_all_windows();
    delete m_profile;
}

void Shell::open_window(WindowRequest const& request, bool centred) {
    auto* window = new AppWindow(*this, request.label);
    window->setWindowTitle(request.title);
    window->resize(request.width, request.height);
    if (centred) {
        if (auto* screen = QGuiApplication::primaryScreen()) {
            QRect const area = screen->availableGeometry();
            // Centred on the primary screen's free area: for an area from 0,0 to 1919,1079 the
            // centre is 959,539, so an 800 by 600 window goes to 559,239.
            window->move(area.center() - QPoint(request.width / 2, request.height / 2));
        }
    }
    window->load(app_url(request.address));
    window->show();
}

WindowRequest launcher_request() {
    return WindowRequest{
        .label = QString::fromLatin1(launcher_label.data(), launcher_label.size()),
        .title = QString::fromLatin1(launcher_title.data(), launcher_title.size()),
        .address = QStringLiteral("/index.html"),
        .width = launcher_width,
        .height = launcher_height,
    };
}

namespace {

// The launcher on the screen; one that was closed is hidden until it is deleted.
AppWindow* find_launcher() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<AppWindow*>(widget);
            window && window->isVisible() &&
            window->label() == QLatin1String(launcher_label.data(), launcher_label.size()))
            return window;
    return nullptr;
}

} // namespace

void Shell::show_launcher(QByteArray const& startup_id) {
    AppWindow* launcher = find_launcher();
    if (!launcher) {
        open_window(launcher_request(), false);
        // open_window shows the new window, so this second search finds it visible.
        launcher = find_launcher();
    }
    if (launcher)
        bring_to_front(*launcher, startup_id);
}

void Shell::close_all_windows() {
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<AppWindow*>(widget))
            delete window;
    // Also destroys objects already queued with deleteLater, so in the destructor none of them
    // outlives the profile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace vorrel::host
