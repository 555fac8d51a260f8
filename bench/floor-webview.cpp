// The floor of the start-up and window-memory benchmarks: the least a Qt program must do to show a web page
// in a window. One view (or `--views N` of them, for the memory a window adds; `--size WxH` for windows the
// size of the program's), the default profile, a static page given as text; no scheme, no channel, no script
// of our own.

#include <QApplication>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int views = 1;
    int width = 800;
    int height = 600;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--views") == 0)
            views = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) {
            width = 800;
            height = 600;
        }
    }
    std::vector<std::unique_ptr<QWebEngineView>> windows;
    for (int i = 0; i < views; ++i) {
        auto view = std::make_unique<QWebEngineView>();
        view->setWindowTitle(QStringLiteral("floor-webview"));
        view->resize(width, height);
        view->setHtml(
            QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
                           "<body><h1>Floor page</h1><p>A static page.</p></body></html>"));
        view->show();
        windows.push_back(std::move(view));
    }
    return application.exec();
}
