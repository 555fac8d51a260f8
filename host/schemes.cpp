/*
 * Registers the two page schemes and answers their requests. The app handler serves the page: its
 * index HTML held in memory, answers taken from the answer store under a path prefix, and the
 * other page files from the ":/ui" resources. The asset handler maps a localhost path to a
 * workspace file, opens it through the checked workspace folders, and either streams it or asks
 * the thumbnail maker for a rendition of a requested size. Every reply goes through reply_with,
 * which ties the device's lifetime to the job's.
 */
#include "host/schemes.hpp"

#include "host/answers.hpp"
#include "host/config.hpp"
#include "host/thumbnail_maker.hpp"
#include "platform/scope.hpp"
#include "storage/workspace.hpp"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <unistd.h>

namespace vorrel::host {

void register_schemes() {
    for (auto const name : {app_scheme, asset_scheme}) {
        // Each scheme gets host syntax, no default port, and is marked secure and CORS-enabled.
        QWebEngineUrlScheme scheme(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

namespace {

QByteArray mime_type(QString const& file_name) {
    // Built once and shared by every call; matching goes by the extension only, so the file's
    // contents are never read.
    static QMimeDatabase const database;
    return database.mimeTypeForFile(file_name, QMimeDatabase::MatchExtension).name().toUtf8();
}

void reply_with(QWebEngineUrlRequestJob* job, QByteArray const& type, QIODevice* device) {
    // The job may outlive neither the device nor the reverse; the device goes when the job does.
    QObject::connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(type, device);
}

} // namespace

AppSchemeHandler::AppSchemeHandler(QByteArray index_html, AnswerStore& answers, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_index_html(std::move(index_html)), m_answers(answers) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    QUrl const url = job->requestUrl();
    // Only the app's own host is served; any other host fails as not found.
    if (url.host() != QLatin1String(app_host.data(), app_host.size())) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QString path = url.path();
    // An empty path, "/" and "/index.html" all give the index page.
    if (path.isEmpty() || path == QLatin1String("/") || path == QLatin1String("/index.html")) {
        auto* buffer = new QBuffer;
        buffer->setData(m_index_html);
        reply_with(job, "text/html", buffer);
        return;
    }
    if (path.startsWith(QLatin1String(answer_path_prefix))) {
        // The answer's key is what follows the prefix; the minus one leaves out the terminating
        // zero that sizeof counts.
        auto answer = m_answers.take(path.mid(static_cast<qsizetype>(sizeof answer_path_prefix - 1)));
        if (!answer) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer;
        // Bare text answers go out as UTF-8 plain text, every other kind as JSON.
        bool const bare = answer->kind == AnswerStore::Kind::BareText;
        buffer->setData(std::move(answer->text));
        reply_with(job, bare ? "text/plain; charset=utf-8" : "application/json", buffer);
        return;
    }
    // Resource paths hold no "..": the resource system has no parent folders to escape to.
    if (path.contains(QLatin1String(".."))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* file = new QFile(QStringLiteral(":/ui") + path);
    // A file that could not be opened was never handed to a job, so it is deleted here.
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The page's own table of types wins; an empty result falls back to the extension lookup.
    auto const known = page_file_type(path.toStdString());
    reply_with(
        job, known.empty() ? mime_type(path) : QByteArray(known.data(), static_cast<qsizetype>(known.size())),
        file);
}

// The largest rendition a page may ask for: beyond any screen.
constexpr int largest_rendition = 16384;

AssetSchemeHandler::AssetSchemeHandler(platform::Environment const& environment, ThumbnailMaker& thumbnails,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_environment(environment), m_thumbnails(thumbnails) {}

void AssetSchemeHandler::answer_thumbnail(QWebEngineUrlRequestJob* job, std::optional<int> opened,
                                          std::filesystem::path const& file_path,
                                          QString const& pixels_text) {
    // Owns the descriptor `opened`: every failure path closes it, and success hands it to the
    // thumbnail maker. The size must parse as a whole number from 1 to 16384: "256" is asked for,
    // while "0", "abc" or "20000" fail as not found.
    bool number = false;
    int const pixels = pixels_text.toInt(&number);
    auto const& cache = m_thumbnails.cache().folder();
    // The cache is reached through the files it stands for, never by its own path.
    bool const in_cache =
        !cache.empty() && platform::real_path_inside(cache, file_path, platform::Missing::Refuse);
    if (!opened || !number || pixels < 1 || pixels > largest_rendition || in_cache) {
        if (opened)
            ::close(*opened);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    m_thumbnails.ask(job, *opened, file_path, pixels,
                     [job = QPointer(job)](std::optional<Rendition> rendition) {
                         if (!job)
                             return;
                         if (!rendition) {
                             job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                             return;
                         }
                         auto* buffer = new QBuffer;
                         buffer->setData(std::move(rendition->bytes));
                         reply_with(job, rendition->type, buffer);
                     });
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    QUrl const url = job->requestUrl();
    // Assets are served only under the host "localhost".
    if (url.host() != QLatin1String("localhost")) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto const encoded = url.path(QUrl::FullyEncoded).toStdString();
    // A path that maps to no workspace file fails as not found.
    auto const file_path = asset_file(m_environment, encoded);
    if (!file_path) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Served through the folders that were checked: one swapped for a link since cannot lead outside.
    auto const root = storage::workspace_root(m_environment);
    // Without a workspace root nothing is opened, and the request fails further down.
    auto const opened = root ? platform::open_file_inside(*root, *file_path) : std::nullopt;
    QUrlQuery const query(url);
    // A thumb query is answered with a rendition only when renditions are not served as files;
    // otherwise the file itself is sent.
    if (query.hasQueryItem(QStringLiteral("thumb")) && !m_files_for_renditions) {
        answer_thumbnail(job, opened, *file_path, query.queryItemValue(QStringLiteral("thumb")));
        return;
    }
    QString const name = QString::fromStdString(file_path->string());
    auto* file = new QFile(name);
    // On any failure the descriptor is closed here and the unopened file deleted before the job
    // fails.
    if (!opened || !file->open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (opened)
            ::close(*opened);
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    reply_with(job, mime_type(name), file);
}

} // namespace vorrel::host
