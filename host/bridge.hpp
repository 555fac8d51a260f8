#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vorrel::host {

class Shell;

// The one object a page sees on its channel. Each window has its own instance, so the caller's identity is
// the window it belongs to, never anything the page sends.
class Bridge final : public QObject {
    Q_OBJECT

  public:
    Bridge(Shell& shell, QString window_label, QObject* parent = nullptr);

    // Runs one command and answers one envelope: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
    Q_INVOKABLE QString call(QString const& name, QString const& arguments_json);

  private:
    Shell& m_shell;
    QString m_label;
};

} // namespace vorrel::host
