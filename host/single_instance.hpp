#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vorrel::host {

// One running program for each set of data: the first start listens on a local socket, a later one hands
// it the request to show its launcher and ends. The socket is named after the data the program uses (its
// home folder and its data folder), so a program with another HOME is another instance.
class SingleInstance final : public QObject {
    Q_OBJECT

  public:
    enum class Role {
        Primary,   // this process listens: it is the instance
        Secondary, // the running instance took the request to show its launcher
        Failed,    // neither: error() says why
    };

    explicit SingleInstance(QString socket_path, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the instance, or passes the request (with the desktop's activation token, if any) to the
    // one running. A socket left by a process that ended without closing it is removed first.
    Role claim(QByteArray const& activation_token = {});
    // Stops listening, so that a start from now on becomes the instance instead of asking this one.
    void release();

    QString const& error() const { return m_error; }
    QString const& socket_path() const { return m_path; }

  signals:
    // Another start asked for the launcher; the token is the desktop's permission to focus (may be empty).
    void raise_requested(QByteArray const& activation_token);

  private:
    void answer(class QLocalSocket* socket);

    QString m_path;
    QString m_error;
    QLocalServer m_server;
};

// The socket for the data of this user: in the runtime folder, named after a digest of the home folder
// and the data folder.
QString instance_socket_path(QString const& runtime_folder, QString const& home, QString const& data_folder);

} // namespace vorrel::host
