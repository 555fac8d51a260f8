#pragma once

#include "platform/services.hpp"

#include <QByteArray>
#include <QWebEngineUrlSchemeHandler>

namespace vorrel::host {

// Registers the app and asset schemes; must run before the application object exists.
void register_schemes();

class AnswerStore;

// Serves the page's built assets from the program's resources, with the security policy in index.html, and
// the large answers of commands, each once.
class AppSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    AppSchemeHandler(QByteArray index_html, AnswerStore& answers, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    QByteArray m_index_html;
    AnswerStore& m_answers;
};

// Serves local files inside the workspace root; anything else is not found.
class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    AssetSchemeHandler(platform::Environment const& environment, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    platform::Environment const& m_environment;
};

} // namespace vorrel::host
