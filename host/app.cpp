#include "host/app.hpp"

#include "host/answers.hpp"
#include "host/calls.hpp"
#include "host/config.hpp"
#include "host/live_watch.hpp"
#include "host/schemes.hpp"
#include "host/shell.hpp"
#include "host/signals.hpp"

#include <QApplication>
#include <QFile>
#include <QWebEngineProfile>

#include <charconv>
#include <cstdio>

namespace vorrel::host {

namespace {

// The parts of the configuration that can fail: the page's entry document must be compiled in.
Result<QByteArray> build_configuration() {
    QFile index(QStringLiteral(":/ui/index.html"));
    if (!index.open(QIODevice::ReadOnly))
        return Error{"The page's assets are not compiled into the program."};
    auto const html = TRY(with_security_policy(index.readAll().toStdString()));
    return QByteArray::fromStdString(html);
}

} // namespace

int run(int argc, char** argv) {
    auto const index_html = build_configuration();
    if (!index_html) {
        std::fprintf(stderr, "project-vorrel: %s\n", index_html.error().c_str());
        return 101;
    }

    register_schemes();
    QApplication::setApplicationName(QString::fromLatin1(product_name.data(), product_name.size()));
    QApplication::setApplicationVersion(QString::fromLatin1(product_version.data(), product_version.size()));
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(true);
    QuitOnSignals quit_on_signals(nullptr);

    platform::SystemEnvironment environment;
    platform::SystemClock clock;
    platform::SystemProcessStarter processes;
    // Each command gets a file dialog of its own window in place of this one.
    platform::NoFilePicker no_file_picker;
    platform::Services services{environment, clock, processes, no_file_picker};
    AnswerStore answers;

    int status = 0;
    {
        // Declared before the shell, so that it goes after it: the windows close first, and then every write
        // that was accepted is finished before the program ends.
        CallLanes lanes;
        // Before the shell, so every window's bridge lets go of its watch before the watcher goes.
        LiveWatch live;
        Shell shell(services, lanes, answers);
        shell.bridge_host().live = &live;
        // The benchmark of the two ways an answer travels moves the threshold; nothing else does.
        if (auto const from = environment.get("VORREL_STREAMED_ANSWER_BYTES")) {
            std::size_t bytes = 0;
            if (std::from_chars(from->data(), from->data() + from->size(), bytes).ec == std::errc{})
                shell.bridge_host().streamed_from = bytes;
        }
        shell.profile().installUrlSchemeHandler(QByteArray(app_scheme.data(), app_scheme.size()),
                                                new AppSchemeHandler(*index_html, answers, &application));
        shell.profile().installUrlSchemeHandler(QByteArray(asset_scheme.data(), asset_scheme.size()),
                                                new AssetSchemeHandler(environment, &application));
        shell.open_window(
            WindowRequest{
                .label = QString::fromLatin1(launcher_label.data(), launcher_label.size()),
                .title = QString::fromLatin1(launcher_title.data(), launcher_title.size()),
                .address = QStringLiteral("/index.html"),
                .width = launcher_width,
                .height = launcher_height,
            },
            false);
        status = application.exec();
    }
    return status;
}

} // namespace vorrel::host
