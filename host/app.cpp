#include "host/app.hpp"

#include "host/answers.hpp"
#include "host/calls.hpp"
#include "host/config.hpp"
#include "host/live_watch.hpp"
#include "host/schemes.hpp"
#include "host/shell.hpp"
#include "host/signals.hpp"
#include "host/single_instance.hpp"
#include "host/thumbnail_maker.hpp"
#include "platform/folders.hpp"
#include "platform/witness.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

constexpr char help_text[] = R"(usage: project-vorrel [--help] [--version]

The desktop workspace for the vorrels under ~/Projects/Vorrels. It opens the launcher, which creates and
opens vorrels, each in a window of its own. One program runs for each user: starting it again brings the
running program's launcher to the front.

options:
  --help       this text
  --version    the program's version

The command-line program vorrel works on the same vorrels without a window.
)";

// Only these two are the program's own; every other argument is left to Qt and its web engine.
bool answered_from_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(help_text, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", product_name.data(), product_version.data());
            return true;
        }
    }
    return false;
}

// The program's instance: named after the home folder and the data folder (where the web engine keeps
// the page's local storage), in the user's runtime folder.
QString socket_path() {
    return instance_socket_path(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                QDir::homePath(),
                                QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QtMessageHandler next_message_handler = nullptr;

// Qt's X11 plugin and the web engine each say once that there is no OpenGL, which is what was asked for.
void without_opengl_messages(QtMsgType type, QMessageLogContext const& context, QString const& message) {
    if (type == QtWarningMsg) {
        auto const text = message.trimmed();
        if (text == QLatin1String("QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor "
                                  "EGL are enabled") ||
            text == QLatin1String("No suitable graphics backend found"))
            return;
    }
    next_message_handler(type, context, message);
}

// Told not to use the graphics processor, the web engine draws every page in software, and a window only
// shows its pictures. Drawn through OpenGL they would look the same and cost a software OpenGL where there
// is no graphics processor (Mesa's llvmpipe: its library, and buffers and textures for each window, about
// 100 MB with a gallery window open), so the windows are drawn by Qt Quick's software renderer and no OpenGL
// is loaded. Returns whether the X11 plugin's OpenGL was switched off here, to be switched on again for the
// programs this one starts once the application object has read it.
bool draw_windows_without_opengl() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    next_message_handler = qInstallMessageHandler(without_opengl_messages);
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return false;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

// Whether the OpenGL Qt made for the engine to share is one of Mesa's software rasterizers (what a machine
// without a graphics processor has).
bool only_software_opengl() {
    auto* context = QOpenGLContext::globalShareContext();
    if (context == nullptr || !context->isValid())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!context->makeCurrent(&surface))
        return false;
    auto const* renderer = reinterpret_cast<char const*>(context->functions()->glGetString(GL_RENDERER));
    std::string_view const name = renderer != nullptr ? renderer : "";
    bool const software = name.starts_with("llvmpipe") || name.starts_with("softpipe");
    context->doneCurrent();
    return software;
}

} // namespace

int run(int argc, char** argv) {
    if (answered_from_arguments(argc, argv))
        return 0;
    auto const index_html = build_configuration();
    if (!index_html) {
        std::fprintf(stderr, "project-vorrel: %s\n", index_html.error().c_str());
        return 101;
    }

    // A start that goes well prints nothing: the engine reports its set-up (and that the sandbox was
    // switched off, through the default category) as information. Warnings still reach standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webengine*.info=false\ndefault.info=false"));
    register_schemes();
    QApplication::setApplicationName(QString::fromLatin1(product_name.data(), product_name.size()));
    QApplication::setApplicationVersion(QString::fromLatin1(product_version.data(), product_version.size()));
    QApplication::setDesktopFileName(QString::fromLatin1(application_id.data(), application_id.size()));
    // The desktop's permission to take the focus belongs to this start: should another program be running,
    // that one uses it. Read before the application object, which takes both out of the environment.
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qgetenv("DESKTOP_STARTUP_ID");
    char const* flags_variable = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto const flags =
        engine_flags(flags_variable ? std::optional<std::string_view>(flags_variable) : std::nullopt,
                     std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    bool const gpu_disabled = has_engine_switch(flags, "disable-gpu");
    bool const opengl_switched_off = gpu_disabled && draw_windows_without_opengl();
    QApplication application(argc, argv);
    if (opengl_switched_off)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    application.setQuitOnLastWindowClosed(true);
    application.setWindowIcon(
        QIcon::fromTheme(QString::fromLatin1(application_id.data(), application_id.size())));

    // Before the web engine starts: a second start must not open the profile the first one uses.
    SingleInstance instance(socket_path());
    switch (instance.claim(token)) {
    case SingleInstance::Role::Secondary:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "project-vorrel: %s\n", qPrintable(instance.error()));
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    // Before the first window. The engine refuses a software OpenGL for its own drawing and for WebGL unless
    // told otherwise, so with one the windows would only show the engine's software pictures through it.
    if (!gpu_disabled && !has_engine_switch(flags, "ignore-gpu-blocklist") &&
        !has_engine_switch(flags, "use-gl") && only_software_opengl())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // From the moment the program starts to end, a new start becomes the instance instead of asking this one.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::release);
    QuitOnSignals quit_on_signals(nullptr);

    platform::SystemEnvironment environment;
    platform::SystemClock clock;
    platform::SystemProcessStarter processes;
    // Each command gets a file dialog of its own window in place of this one.
    platform::NoFilePicker no_file_picker;
    platform::Services services{environment, clock, processes, no_file_picker};
    AnswerStore answers;

    // Outlives the watcher and the command threads: a search asks it whether anything changed.
    WatchedChanges watched_changes;
    services.changes = &watched_changes;
    // The command-line program and the protocol server ask it too, over a socket of this user's.
    auto const witness_server = platform::WitnessServer::start(environment, watched_changes);
    int status = 0;
    {
        // Declared before the shell, so that it goes after it: the windows close first, and then every write
        // that was accepted is finished before the program ends.
        CallLanes lanes;
        // Before the shell, so every window's bridge lets go of its watch before the watcher goes.
        LiveWatch live({}, nullptr, &watched_changes);
        // Thumbnails are kept where the desktop keeps them; without a cache folder each is made when asked
        // for. Before the shell, so no page is left asking a maker that has gone.
        auto const cache = platform::cache_folder(environment);
        ThumbnailMaker thumbnails(ThumbnailCache(cache ? *cache / "thumbnails" : std::filesystem::path()));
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
        auto* assets = new AssetSchemeHandler(environment, thumbnails, &application);
        // The gallery benchmark's floor: the page's pictures as whole files, the way before renditions.
        assets->set_files_for_renditions(environment.get("VORREL_BENCH_WHOLE_FILES").has_value());
        shell.profile().installUrlSchemeHandler(QByteArray(asset_scheme.data(), asset_scheme.size()), assets);
        shell.open_window(launcher_request(), false);
        QObject::connect(&instance, &SingleInstance::raise_requested, &application,
                         [&shell](QByteArray const& token) {
                             // On Wayland the compositor lets a window take the focus with the token of the
                             // start that asked; on X11 the token is that start's startup id, which the shell
                             // completes.
                             if (QGuiApplication::platformName() == QLatin1String("wayland")) {
                                 if (!token.isEmpty())
                                     qputenv("XDG_ACTIVATION_TOKEN", token);
                                 shell.show_launcher();
                             } else {
                                 shell.show_launcher(token);
                             }
                         });
        status = application.exec();
    }
    return status;
}

} // namespace vorrel::host
