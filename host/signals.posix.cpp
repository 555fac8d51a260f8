/*
 * Turns the three signals into a quit through a pipe: the handler writes one byte, and a socket
 * notifier on the read end drains it and quits the event loop on the loop's own thread.
 */
#include "host/signals.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vorrel::host {

namespace {

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
    char const byte = 1;
    // Only an async-signal-safe write happens here; the event loop does the rest.
    ssize_t ignored = ::write(signal_pipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    // If the pipe cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char buffer[16];
        // The read end is non-blocking, so this drains every byte from signals that came together
        // and then stops.
        while (::read(signal_pipe[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal_number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal_number, &action, nullptr);
}

} // namespace vorrel::host
