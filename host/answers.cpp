/*
 * Holds answers under a random name until fetched once: put stores the bytes and returns their
 * address on the app's scheme, take removes and returns them, and drop clears an owner's
 * leftovers. One mutex guards the map, so callers may be on any thread.
 */
#include "host/answers.hpp"

#include "host/config.hpp"

#include <QUuid>

namespace vorrel::host {

QString AnswerStore::put(void const* owner, std::string text, Kind kind) {
    QString const name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        std::lock_guard const lock(m_mutex);
        m_held.emplace(name, Held{owner, Answer{QByteArray::fromStdString(text), kind}});
    }
    // The address is the scheme, "://", the host, the answer path prefix and the name, and that
    // name is the key take looks up.
    return QStringLiteral("%1://%2%3%4")
        .arg(QLatin1String(app_scheme.data(), app_scheme.size()),
             QLatin1String(app_host.data(), app_host.size()), QLatin1String(answer_path_prefix), name);
}

std::optional<AnswerStore::Answer> AnswerStore::take(QString const& name) {
    std::lock_guard const lock(m_mutex);
    auto const found = m_held.find(name);
    if (found == m_held.end())
        return std::nullopt;
    Answer answer = std::move(found->second.answer);
    m_held.erase(found);
    return answer;
}

void AnswerStore::drop(void const* owner) {
    std::lock_guard const lock(m_mutex);
    std::erase_if(m_held, [owner](auto const& entry) { return entry.second.owner == owner; });
}

std::size_t AnswerStore::size() const {
    std::lock_guard const lock(m_mutex);
    return m_held.size();
}

} // namespace vorrel::host
