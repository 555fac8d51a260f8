#include "host/single_instance.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>

namespace vorrel::host {

namespace {

constexpr int connect_ms = 2000;
// The running instance answers from its event loop; one that does not within this time is stuck.
constexpr int answer_ms = 5000;
constexpr int retry_ms = 500;
constexpr int lock_ms = 10000;
constexpr QByteArrayView raise_word = "raise";
constexpr QByteArrayView shown_word = "shown\n";

} // namespace

QString instance_socket_path(QString const& runtime_folder, QString const& home, QString const& data_folder) {
    QByteArray const key = QDir::cleanPath(home).toUtf8() + '\0' + QDir::cleanPath(data_folder).toUtf8();
    QByteArray const digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtime_folder)
        .filePath(QStringLiteral("project-vorrel-%1.socket").arg(QLatin1String(digest)));
}

SingleInstance::SingleInstance(QString socket_path, QObject* parent)
    : QObject(parent), m_path(std::move(socket_path)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (auto* socket = m_server.nextPendingConnection())
            answer(socket);
    });
}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    if (m_server.isListening())
        m_server.close();
}

void SingleInstance::answer(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto read = [this, socket] {
        if (!socket->canReadLine())
            return;
        QByteArray const line = socket->readLine(4096).trimmed();
        // Only the one request is understood; anything else is dropped without an answer.
        if (line == raise_word || line.startsWith(QByteArray(raise_word.data(), raise_word.size()) + ' ')) {
            QByteArray const token = line.mid(raise_word.size()).trimmed();
            emit raise_requested(token);
            socket->write(shown_word.data(), shown_word.size());
            socket->flush();
        }
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    read();
}

SingleInstance::Role SingleInstance::claim(QByteArray const& activation_token) {
    // Two starts at one moment would both find no instance: the lock lets one look and listen at a time.
    // A lock left by a killed process is taken over (its process is gone).
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(lock_ms)) {
        m_error = QStringLiteral("Could not lock %1.lock (error %2).").arg(m_path).arg(int(lock.error()));
        return Role::Failed;
    }

    QByteArray request(raise_word.data(), raise_word.size());
    // The token is one word of printable text; anything else is not passed on.
    bool const plain = std::all_of(activation_token.begin(), activation_token.end(),
                                   [](char c) { return c > ' ' && c < 127; });
    if (!activation_token.isEmpty() && plain && activation_token.size() < 1024)
        request += ' ' + activation_token;
    request += '\n';

    // An instance that is quitting still holds its socket for a moment without answering, and then lets go
    // of it: ask again until it answers or is gone, and give up only on one that stays silent.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        if (!socket.waitForConnected(connect_ms))
            break;
        socket.write(request);
        socket.flush();
        QByteArray reply;
        while (!reply.contains('\n') && socket.waitForReadyRead(retry_ms))
            reply += socket.readAll();
        if (reply == QByteArray(shown_word.data(), shown_word.size()))
            return Role::Secondary;
        if (waited.elapsed() > answer_ms) {
            m_error =
                QStringLiteral("project-vorrel is already running for this user but did not answer (%1).")
                    .arg(m_path);
            return Role::Failed;
        }
        socket.abort();
        QThread::msleep(50);
    }
    // Nobody listens: no socket, or one left by a process that ended without closing it.
    QLocalServer::removeServer(m_path);
    if (!m_server.listen(m_path)) {
        m_error = QStringLiteral("Could not listen on %1: %2").arg(m_path, m_server.errorString());
        return Role::Failed;
    }
    return Role::Primary;
}

} // namespace vorrel::host
