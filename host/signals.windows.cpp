#include "host/signals.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace vorrel::host {

namespace {

// Windows sends a console program Ctrl+C, Ctrl+Break, the closing of its console, log-off and shut-down on a
// thread of its own; the quit is queued to the event loop's thread, which does the rest as on a last window.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (auto* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

QuitOnSignals::~QuitOnSignals() {
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
}

} // namespace vorrel::host
