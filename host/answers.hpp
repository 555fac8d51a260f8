#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vorrel::host {

// Answers too large to travel inside the channel's own messages. The page fetches each once, by an
// unguessable name, from the app's own scheme; the engine's network stack carries it as it would a file.
class AnswerStore {
  public:
    // What a held answer is: an envelope, served as JSON, or a command's bare text, served as plain text.
    enum class Kind { Envelope, BareText };
    struct Answer {
        QByteArray text;
        Kind kind;
    };

    // Keeps `text` for `owner` (a window's bridge) and answers the address the page fetches it from.
    QString put(void const* owner, std::string text, Kind kind);
    // The answer under this name, taken out of the store: each is served once.
    std::optional<Answer> take(QString const& name);
    // Drops what `owner` never fetched, when its window closes.
    void drop(void const* owner);
    std::size_t size() const;

  private:
    struct Held {
        void const* owner;
        Answer answer;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Held> m_held;
};

// Where the app's scheme serves held answers.
inline constexpr char answer_path_prefix[] = "/answer/";

} // namespace vorrel::host
