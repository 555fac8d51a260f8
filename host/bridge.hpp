#pragma once

#include "platform/services.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vorrel::host {

class AnswerStore;
class CallLanes;
class LiveWatch;

struct WindowRequest {
    QString label;
    QString title;
    QString address; // below the app's origin, for example "/#vorrel?name=…"
    int width = 0;
    int height = 0;
};

// What the bridge asks of the shell, on the GUI thread.
class WindowOpener {
  public:
    virtual ~WindowOpener() = default;
    virtual void open_window(WindowRequest const& request, bool centred) = 0;
};

// Answers above this size are fetched by the page from the app's scheme instead of travelling in the
// channel's message, where they are escaped into it and parsed twice. Measured (bench/lanes.mjs): inline is
// faster up to 256 kB, the fetch from 1 MB on; in two runs the two met near 450 kB and 530 kB.
inline constexpr std::size_t streamed_answer_bytes = 512 * 1024;

// What every window's bridge shares: the services the commands get, the lanes they run on, the store of
// large answers and the shell's own operations.
struct BridgeHost {
    platform::Services& services;
    CallLanes& lanes;
    AnswerStore& answers;
    WindowOpener& windows;
    std::size_t streamed_from = streamed_answer_bytes;
    // Tells the windows what changed on disk under the folder they show; none in tests that need none.
    LiveWatch* live = nullptr;
};

// The one object a page sees on its channel. Each window has its own instance, so the caller's identity is
// the window it belongs to, never anything the page sends.
class Bridge final : public QObject {
    Q_OBJECT

  public:
    Bridge(BridgeHost& host, QString window_label, QWidget* window, QObject* parent = nullptr);
    ~Bridge() override;

    // Starts one command; its envelope, {"ok":true,"value":…} or {"ok":false,"error":"…"}, comes back through
    // `answered` with the same id. The call returns at once.
    Q_INVOKABLE void call(int id, QString const& name, QString const& arguments_json);

    // From now on `changed` tells this window what changes under the vorrel folder at `path`, or, for an
    // empty path, in the workspace folder's list of vorrels. A path outside the workspace watches nothing.
    Q_INVOKABLE void watch(QString const& path);
    Q_INVOKABLE void unwatch();

  signals:
    // The envelope itself, or, for a large one, empty text and the address the page fetches it from. A
    // large text answer is served there bare, as plain text, not as an envelope.
    void answered(int id, QString const& envelope, QString const& address);
    // The parts that changed on disk, in a fixed order: "sessions", "media", "direction", "descriptor" for a
    // vorrel, "vorrels" for the workspace.
    void changed(QStringList const& kinds);

  private:
    void answer(int id, std::string envelope);
    // The bare text a text-answering command gave on success.
    void answer_text(int id, std::string text);

    BridgeHost& m_host;
    QString m_label;
    QPointer<QWidget> m_window;
};

} // namespace vorrel::host
