#pragma once

#include "platform/services.hpp"

#include <QByteArray>
#include <QWebEngineUrlSchemeHandler>

#include <filesystem>
#include <optional>

namespace vorrel::host {

// Registers the app and asset schemes; must run before the application object exists.
void register_schemes();

class AnswerStore;
class ThumbnailMaker;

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

// Serves local files inside the workspace root; anything else is not found. With `?thumb=PIXELS` it serves
// the file's rendition fitted to that many pixels instead, made by `thumbnails`; a file without one is not
// found either, and the page draws its type.
class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    AssetSchemeHandler(platform::Environment const& environment, ThumbnailMaker& thumbnails, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;
    // Answers a request for a rendition with the file itself, as before there were renditions: the gallery
    // benchmark measures that way beside this one; nothing else sets it.
    void set_files_for_renditions(bool files) { m_files_for_renditions = files; }

  private:
    void answer_thumbnail(QWebEngineUrlRequestJob* job, std::optional<int> opened,
                          std::filesystem::path const& file_path, QString const& pixels_text);

    platform::Environment const& m_environment;
    ThumbnailMaker& m_thumbnails;
    bool m_files_for_renditions = false;
};

} // namespace vorrel::host
