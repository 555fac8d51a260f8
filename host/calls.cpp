#include "host/calls.hpp"

#include <QPointer>

namespace vorrel::host {

CallLanes::CallLanes(int readers) {
    m_writer.setMaxThreadCount(1);
    m_readers.setMaxThreadCount(readers);
    // Threads that sit idle end, and come back with the next call.
    m_writer.setExpiryTimeout(30000);
    m_readers.setExpiryTimeout(30000);
}

CallLanes::~CallLanes() {
    {
        std::lock_guard const lock(m_mutex);
        m_closing = true;
    }
    m_answered.notify_all();
    m_writer.waitForDone();
    m_readers.waitForDone();
}

void CallLanes::post_to_main(std::function<void()> job) {
    QMetaObject::invokeMethod(&m_context, std::move(job), Qt::QueuedConnection);
}

void CallLanes::submit(Lane lane, std::function<std::string()> work, QObject* receiver,
                       std::function<void(std::string)> answer) {
    QPointer<QObject> target(receiver);
    auto deliver = [target, answer = std::move(answer)](std::string text) {
        if (target)
            answer(std::move(text));
    };
    auto job = [this, work = std::move(work), deliver = std::move(deliver)]() mutable {
        std::string text = work();
        // The receiver lives on the GUI thread and may go while this runs, so it is looked at only there.
        post_to_main(
            [deliver = std::move(deliver), text = std::move(text)]() mutable { deliver(std::move(text)); });
    };
    (lane == Lane::Writer ? m_writer : m_readers).start(std::move(job));
}

} // namespace vorrel::host
