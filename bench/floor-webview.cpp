// The floor of the start-up benchmark: the least a Qt program must do to show a web page in a window. One
// view, the default profile, a static page given as text; no scheme, no channel, no script of our own.

#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("floor-webview"));
    view.resize(800, 600);
    view.setHtml(
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title></head>"
                       "<body><h1>Floor page</h1><p>A static page.</p></body></html>"));
    view.show();
    return application.exec();
}
